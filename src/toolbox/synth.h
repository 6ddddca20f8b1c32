#pragma once
// The built-in General MIDI synthesizer: plays through the desktop's audio
// or, where there is none, renders into memory on request. Its pitch-bend
// range is the General MIDI default of 2 semitones either way.
#include <cstdint>
#include <memory>

struct _fluid_synth_t;
struct _fluid_hashtable_t;
struct _fluid_audio_driver_t;

class Synthesizer {
public:
    // Null when no General MIDI SoundFont is installed. With aloud, the
    // desktop's audio plays it when there is one.
    static std::unique_ptr<Synthesizer> open(bool aloud);
    ~Synthesizer();
    Synthesizer(const Synthesizer &) = delete;
    Synthesizer &operator=(const Synthesizer &) = delete;

    // One channel message, status in the low byte; others are ignored.
    void short_message(uint32_t word);
    // Renders frames of stereo audio at sample_rate(); only while not
    // playing aloud.
    void render(float *left, float *right, int frames);
    double sample_rate() const { return rate; }
    bool aloud() const { return driver != nullptr; }

private:
    Synthesizer() = default;
    _fluid_hashtable_t *settings = nullptr;
    _fluid_synth_t *synth = nullptr;
    _fluid_audio_driver_t *driver = nullptr;
    double rate = 44100;
};

// The SoundFont the synthesizer loads: the largest General MIDI set
// installed first; null when there is none.
const char *synth_soundfont_path();
