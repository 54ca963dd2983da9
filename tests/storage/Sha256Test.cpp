// Sha256: the standard's test messages, whole and fed in uneven pieces.
#include "storage/Sha256.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks SHA-256 digests against fixed expected values, with each message cut into pieces of
// several sizes so that the digest must not depend on how the input was split between Add calls.
std::string DigestInPieces(const std::string& message, size_t piece)
{
    Sha256 sha;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(message.data());
    // The last piece is cut to what is left: 1000000 bytes by 63 end with a piece of 1. An empty
    // message makes no Add call at all.
    for (size_t at = 0; at < message.size(); at += piece) sha.Add(bytes + at, std::min(piece, message.size() - at));
    return sha.HexDigest();
}

TEST(Sha256, StandardMessagesWholeAndInPieces)
{
    const struct {
        std::string message;
        const char* digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",  // padding spills into a second block
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    // SHA-256 works in 64-byte blocks, so 63 and 64 fall just short of and exactly on a block; 1
    // << 20 exceeds the longest message and feeds it whole.
    for (const auto& c : cases)
        for (size_t piece : {size_t(1), size_t(63), size_t(64), size_t(1000), size_t(1) << 20})
            EXPECT_EQ(DigestInPieces(c.message, piece), c.digest) << c.message.size() << " bytes by " << piece;
}

TEST(Sha256, ResetStartsAgain)
{
    Sha256 sha;
    const uint8_t x = 'x';
    sha.Add(&x, 1);
    sha.HexDigest();
    sha.Reset();
    EXPECT_EQ(sha.HexDigest(), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

}  // namespace
