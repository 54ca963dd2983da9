# Sourced by fresh-test and package-test (which define say and fail first): a bare Debian 12 root made by
# debootstrap with only `make` added, from the machine's own apt sources, kept as a tarball in
# $VELUM_FRESH_CACHE (default /var/cache/velum) and made again when missing. It is unpacked under
# $VELUM_FRESH_WORK (default /var/tmp) as $root, with the machine's apt configuration and /proc, /sys and /dev
# mounted; its mounts and the root itself are removed on every way out.

[ "$(id -u)" -eq 0 ] || fail "run as root: debootstrap, chroot and mount need it"

suite=bookworm
cache=${VELUM_FRESH_CACHE:-/var/cache/velum}
tarball=$cache/$suite-minbase-make.tar

# debootstrap is needed by these checks only, so it is installed here rather than by install-deps.
if ! command -v debootstrap >/dev/null 2>&1; then
  say "installing debootstrap"
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap >/dev/null ||
    { apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap; }
fi

# The archive this machine installs Debian 12 from, as its apt configuration says.
mirror=$(apt-get indextargets --format '$(TARGET_OF) $(RELEASE) $(REPO_URI)' 2>/dev/null |
           awk -v s="$suite" '$1 == "deb" && $2 == s { print $3; exit }')
[ -n "$mirror" ] || fail "the apt configuration names no source for $suite (see /etc/apt/sources.list*)"

root=$(mktemp -d "${VELUM_FRESH_WORK:-/var/tmp}/velum-fresh.XXXXXX")
mounts=()
cleanup() {
  local status=$?
  local i
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
    umount -R "${mounts[i]}" 2>/dev/null || umount -R -l "${mounts[i]}" 2>/dev/null || true
  done
  # Nothing may still be mounted below the root before it is removed.
  if findmnt -rn -o TARGET | grep -q "^$root\(/\|\$\)"; then
    echo "fresh-test: mounts left under $root; not removing it" >&2
  else
    rm -rf --one-file-system "$root"
  fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

if [ ! -s "$tarball" ]; then
  say "making a bare $suite root from $mirror (kept as $tarball)"
  debootstrap --variant=minbase --include=make "$suite" "$root" "$mirror" >"$root.log" 2>&1 ||
    { tail -20 "$root.log" >&2; rm -f "$root.log"; fail "debootstrap failed"; }
  rm -f "$root.log"
  mkdir -p "$cache"
  tar -C "$root" --numeric-owner -cf "$tarball.part" . && mv "$tarball.part" "$tarball"
else
  say "unpacking the bare $suite root from $tarball"
  tar -C "$root" --numeric-owner -xpf "$tarball"
fi
chmod 755 "$root"  # every user enters "/" (mktemp made it private, and the tarball keeps that)

# The machine's apt configuration and name service, so that install-deps reaches the same archive.
rm -f "$root/etc/apt/sources.list"
for item in sources.list sources.list.d apt.conf.d trusted.gpg.d keyrings; do
  [ -e "/etc/apt/$item" ] && cp -a "/etc/apt/$item" "$root/etc/apt/"
done
for keyring in $(grep -hoE 'Signed-By: *[^ ]+|signed-by=[^] ]+' /etc/apt/sources.list /etc/apt/sources.list.d/* 2>/dev/null |
                 sed -E 's/^(Signed-By: *|signed-by=)//' | sort -u); do
  [ -f "$keyring" ] && [ ! -e "$root$keyring" ] && install -D -m 644 "$keyring" "$root$keyring"
done
cp -L /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true

# The root is a mount point of its own, with private propagation: tests that make a private mount
# namespace (unshare --propagation private) need "/" to be a mount, and nothing mounted inside the
# root reaches the machine's own mounts.
mount --bind "$root" "$root" && mount --make-private "$root"
mounts+=("$root")
for fs in proc sys dev; do
  mkdir -p "$root/$fs"
  mounts+=("$root/$fs")
  case $fs in
    proc) mount -t proc proc "$root/proc" ;;
    sys) mount -t sysfs sysfs "$root/sys" ;;
    dev) mount --rbind /dev "$root/dev" && mount --make-rslave "$root/dev" ;;
  esac
done
