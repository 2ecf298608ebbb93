/*
 * Plays synthesised clips through SDL_mixer and drives vibration and pad rumble through SDL. Audio
 * opens at construction or on first need, and is tried once only; after a failure sounds are
 * skipped while the rest keeps working. Clips are made one per MakeNextClip call, or at once when
 * PlaySound needs one early, and both share the clips_ cache. The destructor undoes just the
 * stages that succeeded, as recorded in separate flags.
 */
#include "platform/sdl/sdl_audio.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/sdl/sdl_sounds.h"

namespace rally {

namespace {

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

SdlDevice::SdlDevice(Engine& e, Audio audio) : log_(e.log()) {
    if (audio == Audio::kNow) OpenAudio();
    hapticInit_ = SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0;
    FindHaptic();
}

SdlDevice::~SdlDevice() {
    if (audioOpen_) {
        // Order matters: channels stop before their chunks are freed, and chunks are freed before
        // the mixer closes.
        Mix_HaltChannel(-1);
        for (auto& [name, clip] : clips_) Mix_FreeChunk(clip.chunk);
        clips_.clear();
        Mix_CloseAudio();
        Mix_Quit();
    }
    if (audioInit_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (haptic_) SDL_HapticClose(haptic_);
    if (hapticInit_) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
    // Shuts SDL down only when no other subsystem is still in use.
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

void SdlDevice::OpenAudio() {
    if (audioTried_) return;
    audioTried_ = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        audioProblem_ = SDL_GetError();
        return;
    }
    // Kept apart from audioOpen_, so the subsystem is still released when opening the mixer fails
    // below.
    audioInit_ = true;
    // Small buffer: a paddle blip should not trail the hit it belongs to.
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 512) != 0) {
        audioProblem_ = Mix_GetError();
        return;
    }
    audioOpen_ = true;
    Mix_AllocateChannels(16);
}

void SdlDevice::MakeNextClip() {
    if (!audioTried_) {
        OpenAudio();
        return;  // a frame's worth of waiting is enough
    }
    if (!audioOpen_) return;
    const std::vector<std::string>& names = SynthClipNames();
    while (nextClip_ < names.size()) {
        // The index moves on before the clip is made, so a failing name is logged once here and
        // does not block those after it.
        const std::string& name = names[nextClip_++];
        if (clips_.count(name)) continue;  // played before its turn
        if (!MakeClip(name)) log_.Log("sound " + name + " could not be made: " + SDL_GetError());
        return;
    }
}

bool SdlDevice::MakeClip(const std::string& name) {
    int rate = 0, channels = 0;
    Uint16 format = 0;
    // The device may have settled on another rate or channel count than was requested, so the clip
    // is built for what the mixer really uses.
    Mix_QuerySpec(&rate, &format, &channels);
    const std::vector<float> wave = SynthesizeClip(name, rate);
    if (wave.empty()) return false;
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, 1, rate, format, static_cast<Uint8>(channels), rate) <
        0)
        return false;
    const size_t bytes = wave.size() * sizeof(Sint16);
    Clip& clip = clips_[name];
    // SDL converts in place, so the buffer needs room for the largest intermediate size. With
    // len_mult 2, 1000 samples fill 2000 bytes of a 4000-byte buffer.
    clip.pcm.resize(bytes * static_cast<size_t>(std::max(cvt.len_mult, 1)));
    auto* s16 = reinterpret_cast<Sint16*>(clip.pcm.data());
    for (size_t i = 0; i < wave.size(); ++i)
        s16[i] = static_cast<Sint16>(std::lround(std::clamp(wave[i], -1.0f, 1.0f) * 32767));
    Uint32 length = static_cast<Uint32>(bytes);
    if (cvt.needed) {
        cvt.buf = clip.pcm.data();
        cvt.len = static_cast<int>(bytes);
        if (SDL_ConvertAudio(&cvt) != 0) {
            // A half-made entry must not stay, or PlaySound would find it and use its missing
            // chunk.
            clips_.erase(name);
            return false;
        }
        length = static_cast<Uint32>(cvt.len_cvt);
    }
    clip.pcm.resize(length);
    // The chunk points into pcm without copying it, so pcm must not be resized or freed while the
    // chunk exists. That is why the final resize comes first.
    clip.chunk = Mix_QuickLoad_RAW(clip.pcm.data(), length);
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
        // insert reports true only for a new name, so a missing clip is logged once however often
        // it is played.
        if (unknownNoted_.insert(clip).second) log_.Log("no sound for clip \"" + clip + "\"");
        return;
    }
    // Like a real sound source, playing again restarts the clip instead of
    // stacking another copy on top of it; other sources play on undisturbed.
    for (size_t ch = 0; ch < channelSource_.size(); ++ch)
        if (channelSource_[ch] == source && Mix_Playing(static_cast<int>(ch)))
            Mix_HaltChannel(static_cast<int>(ch));
    int ch = Mix_PlayChannel(-1, it->second.chunk, 0);
    if (ch < 0) {  // every channel busy: a few more
        // Passing -1 only asks for the current count, so 16 channels become 24.
        Mix_AllocateChannels(Mix_AllocateChannels(-1) + 8);
        ch = Mix_PlayChannel(-1, it->second.chunk, 0);
    }
    if (ch < 0) return;
    if (static_cast<size_t>(ch) >= channelSource_.size())
        channelSource_.resize(static_cast<size_t>(ch) + 1, 0);
    // The entry stays after the clip has finished, so a matching source alone does not mean the
    // channel is still playing it.
    channelSource_[static_cast<size_t>(ch)] = source;
}

void SdlDevice::FindHaptic() {
    // Stamped before any early return, so fruitless scans count towards the rescan interval too.
    lastHapticScan_ = SDL_GetTicks64();
    if (!hapticInit_) return;
    for (int i = 0; i < SDL_NumHaptics() && !haptic_; ++i) {
        if (IsJoystick(SDL_HapticName(i))) continue;
        SDL_Haptic* h = SDL_HapticOpen(i);
        // Only a device that can rumble and initialises is kept; others are closed again and the
        // search goes on.
        if (h && SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0)
            haptic_ = h;
        else if (h)
            SDL_HapticClose(h);
    }
}

void SdlDevice::Vibrate(int milliseconds) {
    if (milliseconds <= 0) return;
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
