#include "engine/sdl/sdl_audio.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <type_traits>

#ifdef RALLY_MIXER_LIBRARY
#include <dlfcn.h>
#endif

namespace rally {

namespace {

// The SDL_mixer calls the device makes. Where the library is named, it is
// opened with the audio, after the first frame: with its codecs' libraries
// it is the largest part of the backend's loading otherwise.
struct Mixer {
    decltype(&Mix_OpenAudio) OpenAudio;
    decltype(&Mix_CloseAudio) CloseAudio;
    decltype(&Mix_Quit) Quit;
    decltype(&Mix_AllocateChannels) AllocateChannels;
    decltype(&Mix_QuerySpec) QuerySpec;
    decltype(&Mix_QuickLoad_RAW) QuickLoad_RAW;
    decltype(&Mix_FreeChunk) FreeChunk;
    decltype(&Mix_PlayChannelTimed) PlayChannelTimed;
    decltype(&Mix_HaltChannel) HaltChannel;
    decltype(&Mix_Playing) Playing;
};

// Null, with `error` set, when the library cannot be had.
const Mixer* LoadMixer(std::string& error) {
#ifdef RALLY_MIXER_LIBRARY
    static Mixer mixer;
    static bool loaded = false;
    if (loaded) return &mixer;
    // Never closed: not every codec library it brings is safe to unload.
    void* lib = dlopen(RALLY_MIXER_LIBRARY, RTLD_LAZY | RTLD_LOCAL);
    if (!lib) {
        const char* why = dlerror();
        error = why ? why : RALLY_MIXER_LIBRARY " did not load";
        return nullptr;
    }
    bool all = true;
    auto bind = [&](auto& fn, const char* name) {
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
        if (!fn && all) error = std::string(RALLY_MIXER_LIBRARY " has no ") + name;
        all = all && fn;
    };
    bind(mixer.OpenAudio, "Mix_OpenAudio");
    bind(mixer.CloseAudio, "Mix_CloseAudio");
    bind(mixer.Quit, "Mix_Quit");
    bind(mixer.AllocateChannels, "Mix_AllocateChannels");
    bind(mixer.QuerySpec, "Mix_QuerySpec");
    bind(mixer.QuickLoad_RAW, "Mix_QuickLoad_RAW");
    bind(mixer.FreeChunk, "Mix_FreeChunk");
    bind(mixer.PlayChannelTimed, "Mix_PlayChannelTimed");
    bind(mixer.HaltChannel, "Mix_HaltChannel");
    bind(mixer.Playing, "Mix_Playing");
    if (!all) return nullptr;
    loaded = true;
    return &mixer;
#else
    (void)error;
    static const Mixer mixer{Mix_OpenAudio,        Mix_CloseAudio,       Mix_Quit,
                             Mix_AllocateChannels, Mix_QuerySpec,        Mix_QuickLoad_RAW,
                             Mix_FreeChunk,        Mix_PlayChannelTimed, Mix_HaltChannel,
                             Mix_Playing};
    return &mixer;
#endif
}

// Set once the device has opened the library: every call below is past that.
const Mixer* mix = nullptr;

// How often a vibration looks for a newly plugged haptic device, at most.
constexpr Uint64 kHapticRescanMs = 3000;

// A game pad shows up as a haptic device too; it rumbles as a pad instead.
bool IsJoystick(const char* hapticName) {
    if (!hapticName) return false;
    for (int j = 0; j < SDL_NumJoysticks(); ++j)
        if (const char* n = SDL_JoystickNameForIndex(j); n && std::strcmp(n, hapticName) == 0)
            return true;
    return false;
}

}  // namespace

SdlDevice::SdlDevice(Engine& e, Opening opening) : log_(e.log()), audio_(e.audio()) {
    if (opening == Opening::kLater) return;
    OpenAudio();
    OpenHaptic();
}

SdlDevice::~SdlDevice() {
    if (audioOpen_) {
        mix->HaltChannel(-1);
        for (auto& [name, clip] : clips_) mix->FreeChunk(clip.chunk);
        clips_.clear();
        mix->CloseAudio();
        mix->Quit();
    }
    if (audioInit_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (haptic_) SDL_HapticClose(haptic_);
    if (hapticInit_) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

void SdlDevice::OpenAudio() {
    if (audioTried_) return;
    audioTried_ = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        audioProblem_ = SDL_GetError();
        return;
    }
    audioInit_ = true;
    if (!(mix = LoadMixer(audioProblem_))) return;
    // Small buffer: a paddle blip should not trail the hit it belongs to.
    if (mix->OpenAudio(44100, AUDIO_S16SYS, 2, 512) != 0) {
        audioProblem_ = Mix_GetError();
        return;
    }
    audioOpen_ = true;
    mix->AllocateChannels(16);
}

void SdlDevice::MakeNextClip() {
    if (!audioTried_) {
        OpenAudio();
        return;  // one thing a frame
    }
    if (!hapticTried_) {
        OpenHaptic();
        return;
    }
    if (!audioOpen_) return;
    const std::vector<std::string>& names = audio_.clipNames();
    while (nextClip_ < names.size()) {
        const std::string& name = names[nextClip_++];
        if (clips_.count(name)) continue;  // played before its turn
        if (!MakeClip(name)) log_.Log("sound " + name + " could not be made: " + SDL_GetError());
        return;
    }
}

bool SdlDevice::MakeClip(const std::string& name) {
    int rate = 0, channels = 0;
    Uint16 format = 0;
    mix->QuerySpec(&rate, &format, &channels);
    const std::vector<float> wave = audio_.MakeClip(name, rate);
    if (wave.empty()) return false;
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, 1, rate, format, static_cast<Uint8>(channels), rate) <
        0)
        return false;
    const size_t bytes = wave.size() * sizeof(Sint16);
    Clip& clip = clips_[name];
    clip.pcm.resize(bytes * static_cast<size_t>(std::max(cvt.len_mult, 1)));
    auto* s16 = reinterpret_cast<Sint16*>(clip.pcm.data());
    for (size_t i = 0; i < wave.size(); ++i)
        s16[i] = static_cast<Sint16>(std::lround(std::clamp(wave[i], -1.0f, 1.0f) * 32767));
    Uint32 length = static_cast<Uint32>(bytes);
    if (cvt.needed) {
        cvt.buf = clip.pcm.data();
        cvt.len = static_cast<int>(bytes);
        if (SDL_ConvertAudio(&cvt) != 0) {
            clips_.erase(name);
            return false;
        }
        length = static_cast<Uint32>(cvt.len_cvt);
    }
    clip.pcm.resize(length);
    clip.chunk = mix->QuickLoad_RAW(clip.pcm.data(), length);
    if (!clip.chunk) {
        clips_.erase(name);
        return false;
    }
    return true;
}

void SdlDevice::PlaySound(const std::string& clip, std::uint64_t source) {
    OpenAudio();
    if (!audioOpen_) {
        if (!silenceNoted_) log_.Log("no audio device, playing silently: " + audioProblem_);
        silenceNoted_ = true;
        return;
    }
    auto it = clips_.find(clip);
    if (it == clips_.end() && MakeClip(clip)) it = clips_.find(clip);
    if (it == clips_.end()) {
        if (unknownNoted_.insert(clip).second) log_.Log("no sound for clip \"" + clip + "\"");
        return;
    }
    // Like a real sound source, playing again restarts the clip instead of
    // stacking another copy on top of it; other sources play on undisturbed.
    for (size_t ch = 0; ch < channelSource_.size(); ++ch)
        if (channelSource_[ch] == source && mix->Playing(static_cast<int>(ch)))
            mix->HaltChannel(static_cast<int>(ch));
    int ch = mix->PlayChannelTimed(-1, it->second.chunk, 0, -1);
    if (ch < 0) {  // every channel busy: a few more
        mix->AllocateChannels(mix->AllocateChannels(-1) + 8);
        ch = mix->PlayChannelTimed(-1, it->second.chunk, 0, -1);
    }
    if (ch < 0) return;
    if (static_cast<size_t>(ch) >= channelSource_.size())
        channelSource_.resize(static_cast<size_t>(ch) + 1, 0);
    channelSource_[static_cast<size_t>(ch)] = source;
}

void SdlDevice::OpenHaptic() {
    if (hapticTried_) return;
    hapticTried_ = true;
    hapticInit_ = SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0;
    FindHaptic();
}

void SdlDevice::FindHaptic() {
    lastHapticScan_ = SDL_GetTicks64();
    if (!hapticInit_) return;
    for (int i = 0; i < SDL_NumHaptics() && !haptic_; ++i) {
        if (IsJoystick(SDL_HapticName(i))) continue;
        SDL_Haptic* h = SDL_HapticOpen(i);
        if (h && SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0)
            haptic_ = h;
        else if (h)
            SDL_HapticClose(h);
    }
}

void SdlDevice::Vibrate(int milliseconds) {
    if (milliseconds <= 0) return;
    OpenHaptic();
    if (!haptic_ && SDL_GetTicks64() - lastHapticScan_ >= kHapticRescanMs) FindHaptic();
    if (haptic_) SDL_HapticRumblePlay(haptic_, 0.7f, static_cast<Uint32>(milliseconds));
}

void SdlDevice::Rumble(int pad, int milliseconds) {
    if (milliseconds <= 0) return;
    // The input gave each pad it opened its number as the player index.
    if (SDL_GameController* c = SDL_GameControllerFromPlayerIndex(pad))
        SDL_GameControllerRumble(c, 0xA000, 0xC000, static_cast<Uint32>(milliseconds));
}

void SdlDevice::LogLine(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace rally
