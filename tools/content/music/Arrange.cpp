// The arranger: layers of patterns over a section's chords, turned into notes; the notation they use.
#include "Arrange.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace music {

namespace {

// Pattern characters: drum hits and their velocities, bass notes and their intervals.
struct Symbol {
    char c;
    float value;
};
// The values are velocities, from the hardest hit to the softest. '.' and '-' are missing from
// both tables because Run skips them before any lookup.
const Symbol kDrumSymbols[] = {{'X', 1.0f}, {'x', 0.8f}, {'o', 0.5f}, {',', 0.3f}};
// The values are semitones above the chord's bass note: the root, the octave and the fifth.
const Symbol kBassSymbols[] = {{'r', 0.0f}, {'o', 12.0f}, {'f', 7.0f}};

// Takes the table by reference so that its length is deduced and a new symbol needs no other
// change. value is left alone when c is not found.
template <size_t N>
bool Lookup(const Symbol (&table)[N], char c, float& value)
{
    for (const Symbol& s : table) {
        if (s.c == c) {
            value = s.value;
            return true;
        }
    }
    return false;
}

// Rounds down, where C++ division rounds toward zero, so that steps before the anchor fall into
// the right chord and pattern place. FloorDiv(-1, 4) is -((1 + 3) / 4) = -1, and FloorMod(-1, 4)
// is then 3. b must be positive.
int32_t FloorDiv(int32_t a, int32_t b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

int32_t FloorMod(int32_t a, int32_t b)
{
    return a - FloorDiv(a, b) * b;
}

// Turns one layer into notes over the steps from from up to, but not including, to. It is filled
// as an aggregate in ArrangeSection, so the order of the fields matters there, and apart from its
// few numbers it only refers to objects that must outlive it.
struct Generator {
    const Section& section;
    const Layer& layer;
    const std::vector<Chord>& chords;
    int32_t chordSteps;
    int32_t from, to;  // absolute steps
    Prng& prng;
    std::vector<Note>& notes;

    // Linear from a at from towards b at to. As to is excluded, the last step stops just short of
    // b: over steps 0 to 4, step 3 gets three quarters of the way.
    float Ramp(float a, float b, int32_t step) const
    {
        const float x = to > from ? static_cast<float>(step - from) / static_cast<float>(to - from) : 0.0f;
        return a + (b - a) * x;
    }

    const Chord& ChordAt(int32_t step) const
    {
        // The progression repeats in both directions from the anchor. With 4 chords of 16 steps
        // and the anchor at 0, step 70 gives index 4 and so chord 0, and step -1 gives index -1
        // and so chord 3. chords must not be empty, which ParseChords ensures.
        const int32_t index = FloorDiv(step - section.anchor, chordSteps);
        return chords[static_cast<size_t>(FloorMod(index, static_cast<int32_t>(chords.size())))];
    }

    // The end of the chord that sounds at step.
    int32_t ChordEnd(int32_t step) const
    {
        // In the same example step 70 gives (4 + 1) * 16 = 80. The result is beyond step in every
        // case, so the loop over pads moves on.
        return section.anchor + (FloorDiv(step - section.anchor, chordSteps) + 1) * chordSteps;
    }

    // Gain and brightness are read off their ramps once, at the note's first step, and do not
    // change while it sounds. Drums and hits pass 0 steps and get a length of 0.
    void Add(int32_t step, int32_t steps, float pitch, float velocity, float pan)
    {
        Note n;
        n.instrument = layer.instrument;
        n.start = int64_t{step} * kStepFrames;
        n.length = steps * kStepFrames;
        n.pitch = pitch;
        n.velocity = velocity * Ramp(layer.gainFrom, layer.gainTo, step);
        n.brightness = Ramp(layer.brightFrom, layer.brightTo, step);
        n.pan = pan;
        notes.push_back(n);
    }

    // Steps of a '-'-held note starting at step whose pattern character is at index i.
    int32_t HeldSteps(const char* pattern, int32_t length, int32_t i, int32_t step) const
    {
        // The look-ahead wraps round the pattern, so a note can be held into the next repeat: in
        // "--r-" the 'r' lasts 4 steps. It ends at the latest when it meets the note's own
        // character again, or at to.
        int32_t steps = 1;
        while (step + steps < to && pattern[(i + steps) % length] == '-') ++steps;
        return steps;
    }

    bool Run(std::string& error)
    {
        const int32_t length = static_cast<int32_t>(std::strlen(layer.pattern));
        switch (layer.kind) {
        case LayerKind::Drum:
        case LayerKind::Bass:
        case LayerKind::Arp: {
            if (length == 0) {
                error = "empty pattern";
                return false;
            }
            // Counts the notes, not the steps, so that Emit can alternate sides from note to note
            // whatever the rests between them.
            int32_t count = 0;
            for (int32_t step = from; step < to; ++step) {
                // The pattern is locked to the section's anchor, not to the layer's start: with
                // anchor 0 and a pattern of 4, a layer that enters at step 6 begins at character
                // 2.
                const int32_t i = FloorMod(step - section.anchor, length);
                const char c = layer.pattern[i];
                // A '-' was already counted by HeldSteps for the note before it; one with no note
                // before it in the layer is silent.
                if (c == '.' || c == '-') continue;
                if (!Emit(c, i, length, step, count++, error)) return false;
            }
            return true;
        }
        case LayerKind::Pad:
        case LayerKind::Root:
            for (int32_t step = from; step < to;) {
                // One note per chord, cut to the layer's range. With chords of 16 steps, a layer
                // from 8 to 40 gets notes over 8 to 16, 16 to 32 and 32 to 40.
                const int32_t end = std::min(ChordEnd(step), to);
                const Chord& chord = ChordAt(step);
                if (layer.kind == LayerKind::Root) {
                    Add(step, end - step, static_cast<float>(chord.bass + layer.transpose), 1.0f, 0.0f);
                } else {
                    const size_t n = chord.tones.size();
                    for (size_t k = 0; k < n; ++k) {
                        // Spreads the tones evenly from -1 to 1, so three tones sit at -pan, 0 and
                        // +pan. A single tone stays in the middle, which also avoids dividing by
                        // zero.
                        const float spread =
                            n > 1 ? 2.0f * static_cast<float>(k) / static_cast<float>(n - 1) - 1.0f : 0.0f;
                        Add(step, end - step, static_cast<float>(chord.tones[k] + layer.transpose), 1.0f,
                            spread * layer.pan);
                    }
                }
                step = end;
            }
            return true;
        case LayerKind::Melody: {
            std::vector<MelodyNote> melody;
            if (!ParseMelody(layer.pattern, melody, error)) return false;
            int32_t cycle = 0;
            for (const MelodyNote& m : melody) cycle += m.steps;
            // ParseMelody accepts only positive step counts, so 0 means there were no tokens. The
            // loop below would never advance with it.
            if (cycle == 0) {
                error = "empty melody";
                return false;
            }
            // Unlike the step patterns, a melody starts at its first token where the layer starts,
            // then repeats until to; the last note is cut there.
            for (int32_t base = from; base < to; base += cycle) {
                int32_t step = base;
                for (const MelodyNote& m : melody) {
                    if (step >= to) break;
                    // A negative note is a rest: nothing is added, but its steps still pass.
                    if (m.note >= 0)
                        Add(step, std::min(m.steps, to - step), static_cast<float>(m.note + layer.transpose), 1.0f,
                            layer.pan);
                    step += m.steps;
                }
            }
            return true;
        }
        case LayerKind::Hits: {
            std::istringstream in(layer.pattern);
            int32_t local = 0;
            // The numbers are steps counted from the section's start, and each hit takes its pitch
            // from the bass of the chord sounding there.
            while (in >> local) {
                const int32_t step = section.start + local;
                if (step < section.start || step >= section.end) {
                    error = "hit outside its section";
                    return false;
                }
                Add(step, 0, static_cast<float>(ChordAt(step).bass + layer.transpose), 1.0f, layer.pan);
            }
            // A word that is not a number, as in "0 x 16", stops the loop before the end of the
            // text. An empty list is accepted and adds nothing.
            if (!in.eof()) {
                error = std::string("bad hit list \"") + layer.pattern + "\"";
                return false;
            }
            return true;
        }
        // A single note over the layer's whole range; its movement comes from outside the pattern,
        // which is not read.
        case LayerKind::Sweep: Add(from, to - from, 60.0f, 1.0f, 0.0f); return true;
        }
        return true;
    }

    bool Emit(char c, int32_t i, int32_t length, int32_t step, int32_t count, std::string& error)
    {
        // The first note gets pan, the second -pan, and so on. Only the closed hat and the
        // arpeggio use it; other drums stay at pan and the bass in the middle.
        const float side = (count % 2) != 0 ? -layer.pan : layer.pan;
        if (layer.kind == LayerKind::Drum) {
            float velocity = 0.0f;
            if (!Lookup(kDrumSymbols, c, velocity)) {
                error = std::string("bad drum pattern \"") + layer.pattern + "\"";
                return false;
            }
            // Takes one random number per drum hit from the generator shared by all layers, so
            // adding or removing a hit changes the velocities of the drum hits after it.
            velocity *= 0.94f + 0.06f * prng.Unit();  // a player never hits twice the same
            Add(step, 0, 60.0f, velocity, layer.instrument == Instrument::ClosedHat ? side : layer.pan);
            return true;
        }
        const Chord& chord = ChordAt(step);
        const int32_t held = HeldSteps(layer.pattern, length, i, step);
        if (layer.kind == LayerKind::Bass) {
            float interval = 0.0f;
            if (!Lookup(kBassSymbols, c, interval)) {
                error = std::string("bad bass pattern \"") + layer.pattern + "\"";
                return false;
            }
            // A bass layer plays an octave above the chord's written bass, while a Root layer
            // plays it as written. With a bass of 36 and no transpose, 'f' gives 36 + 12 + 7 = 55.
            Add(step, held, static_cast<float>(chord.bass + 12 + layer.transpose) + interval, 1.0f, 0.0f);
            return true;
        }
        if (c < '0' || c > '9' || chord.tones.empty()) {
            error = std::string("bad arpeggio pattern \"") + layer.pattern + "\"";
            return false;
        }
        const int32_t index = c - '0';
        const int32_t n = static_cast<int32_t>(chord.tones.size());
        // Digits beyond the chord's tones start again from the lowest listed tone, an octave up.
        // With tones 60, 64, 67, '4' takes tone 1 and adds 12: 76.
        const int32_t pitch = chord.tones[static_cast<size_t>(index % n)] + 12 * (index / n) + layer.transpose;
        Add(step, held, static_cast<float>(pitch), 1.0f, side);
        return true;
    }
};

// Zero or more counts from the section's start, a negative bound back from its end: in a section
// from 64 to 128, 16 gives 80 and -16 gives 112. kEnd is tested first so that its own value is not
// taken for an offset.
int32_t ResolveBound(int32_t bound, const Section& section)
{
    if (bound == kEnd) return section.end;
    return bound >= 0 ? section.start + bound : section.end + bound;
}

}  // namespace

// Appends to notes layer by layer, so they are not in order of time across layers. On failure the
// notes added so far remain, and error starts with the section's name.
bool ArrangeSection(const Section& section, Prng& prng, std::vector<Note>& notes, std::string& error)
{
    for (const Layer& layer : section.layers) {
        std::vector<Chord> chords;
        // The chord length goes with the chords: a layer that brings its own progression must also
        // set its own chordSteps.
        const int32_t chordSteps = layer.chords != nullptr ? layer.chordSteps : section.chordSteps;
        // Checked for every layer, even drums that use no chords. ChordAt divides by chordSteps
        // and by the number of chords, so neither may be zero.
        if (!ParseChords(layer.chords != nullptr ? layer.chords : section.chords, chords, error) || chordSteps <= 0) {
            error = std::string(section.name) + ": " + (chordSteps <= 0 ? "no chord length" : error);
            return false;
        }
        // Bounds reaching past the section are cut to it; a layer with nothing left is an error,
        // not silence.
        const int32_t from = std::max(ResolveBound(layer.from, section), section.start);
        const int32_t to = std::min(ResolveBound(layer.to, section), section.end);
        if (from >= to) {
            error = std::string(section.name) + ": a layer has no time";
            return false;
        }
        Generator g{section, layer, chords, chordSteps, from, to, prng, notes};
        if (!g.Run(error)) {
            error = std::string(section.name) + ": " + error;
            return false;
        }
    }
    return true;
}

bool ParseNoteName(const std::string& text, int32_t& note)
{
    // Semitones above c, indexed from the letter a.
    static const int32_t kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
    if (text.size() < 2) return false;
    const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    if (letter < 'a' || letter > 'g') return false;
    int32_t value = kSemitone[letter - 'a'];
    size_t i = 1;
    if (text[i] == '#') {
        ++value;
        // A 'b' in second place is a flat, even after the letter b: "bb3" is 11 - 1 + 12 * 4 = 58.
        ++i;
    } else if (text[i] == 'b') {
        --value;
        ++i;
    }
    // Exactly one digit must remain. The length is tested first, so "c#" is refused before a
    // character past its end is looked at.
    if (i + 1 != text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    // The extra octave makes c4 equal 60. The lowest result is 11, for "cb0", so no name can
    // collide with the -1 that marks a rest.
    note = value + 12 * (text[i] - '0' + 1);
    return true;
}

namespace {

// Hands each space-separated token and the place of its colon (npos when it has none) to
// parse(token, colon); stops at the first token that parse refuses.
template <typename ParseFn>
bool ForEachToken(const char* text, ParseFn parse)
{
    std::istringstream in(text);
    std::string token;
    while (in >> token) {
        if (!parse(token, token.find(':'))) return false;
    }
    return true;
}

}  // namespace

bool ParseMelody(const char* text, std::vector<MelodyNote>& melody, std::string& error)
{
    melody.clear();
    return ForEachToken(text, [&](const std::string& token, size_t colon) {
        // With no colon the name is the whole token and the count is empty, which is refused
        // below. "e4:4" is an e for 4 steps and ".:2" a rest for 2.
        const std::string name = token.substr(0, colon);
        const std::string count = colon == std::string::npos ? "" : token.substr(colon + 1);
        char* endPtr = nullptr;
        const long steps = std::strtol(count.c_str(), &endPtr, 10);
        MelodyNote m{-1, static_cast<int32_t>(steps)};
        if (count.empty() || *endPtr != '\0' || steps <= 0 || steps > 10000 ||
            (name != "." && !ParseNoteName(name, m.note))) {
            error = "bad melody token \"" + token + "\"";
            return false;
        }
        melody.push_back(m);
        return true;
    });
}

bool ParseChords(const char* text, std::vector<Chord>& chords, std::string& error)
{
    chords.clear();
    // A token is a bass note, a colon and the tones: "c2:c4,e4,g4" gives bass 36 and tones 60, 64,
    // 67.
    const bool read = ForEachToken(text, [&](const std::string& token, size_t colon) {
        Chord chord{0, {}};
        bool ok = colon != std::string::npos && ParseNoteName(token.substr(0, colon), chord.bass);
        std::istringstream tones(ok ? token.substr(colon + 1) : "");
        std::string tone;
        while (ok && std::getline(tones, tone, ',')) {
            int32_t n = 0;
            ok = ParseNoteName(tone, n);
            // A tone that failed to parse is pushed as 0, but ok is then false and the whole chord
            // is thrown away.
            chord.tones.push_back(n);
        }
        if (!ok || chord.tones.empty()) {
            error = "bad chord \"" + token + "\"";
            return false;
        }
        chords.push_back(chord);
        return true;
    });
    if (!read) return false;
    if (chords.empty()) {
        error = "empty chord progression";
        return false;
    }
    return true;
}

}  // namespace music
