// The built-in synthesizer over FluidSynth.
#include "toolbox/synth.h"
#include "toolbox/utility.h"

#include <fluidsynth.h>

#include <dlfcn.h>
#include <mutex>
#include <string>
#include <unistd.h>

namespace {

// The library is loaded with the first synthesizer, not with the program:
// most sessions never sound, and its OpenMP runtime reads its settings once,
// as it loads. One thread renders (the audio driver's own); a pool of
// OpenMP workers would spin between audio blocks.
#define FLUID_CALLS(X)                                                                                              \
    X(new_fluid_settings) X(delete_fluid_settings) X(fluid_settings_getnum) X(fluid_settings_setint)               \
    X(fluid_settings_setstr) X(fluid_settings_option_concat) X(fluid_free) X(fluid_set_log_function)               \
    X(new_fluid_synth) X(delete_fluid_synth) X(fluid_synth_sfload) X(new_fluid_audio_driver)                       \
    X(delete_fluid_audio_driver) X(fluid_synth_noteon) X(fluid_synth_noteoff) X(fluid_synth_key_pressure)          \
    X(fluid_synth_cc) X(fluid_synth_program_change) X(fluid_synth_channel_pressure) X(fluid_synth_pitch_bend)      \
    X(fluid_synth_write_float)

struct FluidCalls {
#define FLUID_POINTER(name) decltype(&::name) name;
    FLUID_CALLS(FLUID_POINTER)
#undef FLUID_POINTER
};

const FluidCalls *load_fluid()
{
    static FluidCalls calls;
    static bool loaded = [] {
        setenv("OMP_NUM_THREADS", "1", 0);
        setenv("OMP_WAIT_POLICY", "PASSIVE", 0);
        void *library = dlopen("libfluidsynth.so.3", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            library = dlopen("libfluidsynth.so", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return false;
        bool all = true;
#define FLUID_LOOKUP(name)                                                                                          \
    calls.name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name));                                       \
    all = all && calls.name;
        FLUID_CALLS(FLUID_LOOKUP)
#undef FLUID_LOOKUP
        return all;
    }();
    return loaded ? &calls : nullptr;
}

const FluidCalls *fluid = nullptr;

// Ours first when both are installed: the fuller set sounds better.
constexpr const char *soundfonts[] = {
    "/usr/share/sounds/sf2/FluidR3_GM.sf2",
    "/usr/share/sounds/sf2/default-GM.sf2",
    "/usr/share/sounds/sf2/TimGM6mb.sf2",
};

// The desktop's audio, in the order a desktop most likely serves it. A
// server of its own (JACK) is never started for us.
constexpr const char *audio_drivers[] = {"pipewire", "pulseaudio", "alsa"};

// FluidSynth explains its failures itself; they matter only when the
// layer's debug trace is on, since a missing audio device is normal here.
void trace_log(int, const char *message, void *) { Utility("Synthesizer: %s", message); }

void quiet_logging()
{
    static std::once_flag once;
    std::call_once(once, [] {
        for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
            fluid->fluid_set_log_function(level, level <= FLUID_ERR ? trace_log : nullptr, nullptr);
    });
}

bool has_driver(fluid_settings_t *settings, const char *name)
{
    char *options = fluid->fluid_settings_option_concat(settings, "audio.driver", ",");
    bool found = false;
    if (options) {
        std::string list = std::string(",") + options + ",";
        found = list.find(std::string(",") + name + ",") != std::string::npos;
        fluid->fluid_free(options);
    }
    return found;
}

}  // namespace

const char *synth_soundfont_path()
{
    for (const char *path : soundfonts)
        if (access(path, R_OK) == 0)
            return path;
    return nullptr;
}

std::unique_ptr<Synthesizer> Synthesizer::open(bool aloud)
{
    const char *soundfont = synth_soundfont_path();
    if (!soundfont)
        return nullptr;
    fluid = load_fluid();
    if (!fluid)
        return nullptr;
    quiet_logging();
    std::unique_ptr<Synthesizer> s(new Synthesizer);
    s->settings = fluid->new_fluid_settings();
    if (!s->settings)
        return nullptr;
    fluid->fluid_settings_setint(s->settings, "synth.cpu-cores", 1);
    s->synth = fluid->new_fluid_synth(s->settings);
    if (!s->synth || fluid->fluid_synth_sfload(s->synth, soundfont, 1) == FLUID_FAILED)
        return nullptr;
    fluid->fluid_settings_getnum(s->settings, "synth.sample-rate", &s->rate);
    if (aloud) {
        for (const char *name : audio_drivers) {
            if (!has_driver(s->settings, name))
                continue;
            fluid->fluid_settings_setstr(s->settings, "audio.driver", name);
            s->driver = fluid->new_fluid_audio_driver(s->settings, s->synth);
            if (s->driver)
                break;
        }
    }
    return s;
}

Synthesizer::~Synthesizer()
{
    if (driver)
        fluid->delete_fluid_audio_driver(driver);
    if (synth)
        fluid->delete_fluid_synth(synth);
    if (settings)
        fluid->delete_fluid_settings(settings);
}

void Synthesizer::short_message(uint32_t word)
{
    int status = word & 0xF0, channel = word & 0x0F;
    int d1 = (word >> 8) & 0x7F, d2 = (word >> 16) & 0x7F;
    switch (status) {
    case 0x80: fluid->fluid_synth_noteoff(synth, channel, d1); break;
    case 0x90:
        if (d2)
            fluid->fluid_synth_noteon(synth, channel, d1, d2);
        else
            fluid->fluid_synth_noteoff(synth, channel, d1);
        break;
    case 0xA0: fluid->fluid_synth_key_pressure(synth, channel, d1, d2); break;
    case 0xB0: fluid->fluid_synth_cc(synth, channel, d1, d2); break;
    case 0xC0: fluid->fluid_synth_program_change(synth, channel, d1); break;
    case 0xD0: fluid->fluid_synth_channel_pressure(synth, channel, d1); break;
    case 0xE0: fluid->fluid_synth_pitch_bend(synth, channel, (d2 << 7) | d1); break;
    default: break;  // system messages and stray data bytes
    }
}

void Synthesizer::render(float *left, float *right, int frames)
{
    if (!driver)
        fluid->fluid_synth_write_float(synth, frames, left, 0, 1, right, 0, 1);
}
