/*
 * Finds a font on the machine, renders strings with SDL_ttf into textures and keeps both fonts and
 * textures for reuse. Get is the way in: it looks a line up by text, size, weight and colour, and
 * on a miss opens the font through Font, renders, stores and then evicts. Each use is stamped with
 * the frame number that BeginFrame advances, and that stamp decides what DropIdle and EvictLines
 * let go, so BeginFrame has to run once a frame. The textures belong to the renderer Get last saw;
 * another one makes it drop them all, the cached shapes too.
 */
#include "engine/sdl/sdl_text.h"

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <system_error>
#include <vector>

namespace rally {

namespace {

// Besides the bytes: each texture costs the renderer some upkeep too.
constexpr size_t kMaxLines = 256;
constexpr size_t kMaxFonts = 12;
constexpr int kMaxPx = 400;
constexpr long kIdleCheckFrames = 30;

bool IsFile(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::is_regular_file(p, ec);
}

std::vector<std::filesystem::path> FontFolders() {
    // Searched in this order, so a font shipped beside the program comes before the system's.
    std::vector<std::filesystem::path> dirs;
    if (char* base = SDL_GetBasePath()) {
        dirs.emplace_back(std::filesystem::path(base) / "fonts");
        SDL_free(base);
    }
    for (const char* d :
         {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/dejavu",
          "/usr/share/fonts/dejavu-sans-fonts", "/usr/share/fonts/TTF", "/usr/local/share/fonts",
          "/usr/share/fonts/truetype", "/Library/Fonts", "/system/fonts"})
        dirs.emplace_back(d);
    return dirs;
}

// Looks for `name` below `root`; "" when absent.
std::string FindBelow(const std::filesystem::path& root, const std::string& name) {
    // An error, such as a root that does not exist, sets `ec` and ends the walk quietly.
    std::error_code ec;
    auto opts = std::filesystem::directory_options::skip_permission_denied;
    for (std::filesystem::recursive_directory_iterator it(root, opts, ec), end; !ec && it != end;
         it.increment(ec))
        if (it->path().filename() == name && IsFile(it->path())) return it->path().string();
    return "";
}

// Any TrueType font below `root`, sans-serif ones first.
std::string AnyFontBelow(const std::filesystem::path& root, bool bold) {
    std::error_code ec;
    std::string best;
    int bestScore = -1;
    auto opts = std::filesystem::directory_options::skip_permission_denied;
    for (std::filesystem::recursive_directory_iterator it(root, opts, ec), end; !ec && it != end;
         it.increment(ec)) {
        std::string ext = it->path().extension().string();
        if (ext != ".ttf" && ext != ".TTF") continue;
        std::string f = it->path().filename().string();
        bool isBold = f.find("Bold") != std::string::npos;
        // Sans counts 2, the right weight 1, not being monospaced 1. Asked for regular,
        // DejaVuSans.ttf scores 4 and DejaVuSansMono-Bold.ttf 2.
        int score = (f.find("Sans") != std::string::npos ? 2 : 0) + (isBold == bold ? 1 : 0) +
                    (f.find("Mono") == std::string::npos ? 1 : 0);
        if (score > bestScore || (score == bestScore && f < best)) {
            bestScore = score;
            best = it->path().string();
        }
    }
    return best;
}

}  // namespace

std::string FontCache::FindFont(bool bold) {
    const std::vector<std::string> names =
        bold ? std::vector<std::string>{"DejaVuSans-Bold.ttf", "Roboto-Bold.ttf",
                                        "DroidSans-Bold.ttf"}
             : std::vector<std::string>{"DejaVuSans.ttf", "Roboto-Regular.ttf", "DroidSans.ttf"};
    // The folder outranks the name: Roboto in an earlier folder wins over DejaVu in a later one.
    for (const auto& dir : FontFolders())
        for (const auto& n : names)
            if (IsFile(dir / n)) return (dir / n).string();
    for (const char* root : {"/usr/share/fonts", "/usr/local/share/fonts"})
        if (std::string p = FindBelow(root, names.front()); !p.empty()) return p;
    if (bold) return "";  // a regular face drawn bold does
    for (const char* root : {"/usr/share/fonts", "/usr/local/share/fonts", "/system/fonts"})
        if (std::string p = AnyFontBelow(root, bold); !p.empty()) return p;
    return "";
}

FontCache::FontCache() {
    regular_ = FindFont(false);
    if (regular_.empty()) return;
    bold_ = FindFont(true);
    if (TTF_Init() != 0) {
        SDL_Log("text disabled: %s", TTF_GetError());
        regular_.clear();
        return;
    }
    ttfReady_ = true;
}

FontCache::~FontCache() {
    DropTextures();
    // Fonts must be closed while SDL_ttf is still up, so before TTF_Quit.
    for (auto& [key, f] : fonts_) TTF_CloseFont(f.font);
    fonts_.clear();
    if (ttfReady_) TTF_Quit();
}

bool FontCache::TakeMissingFontNotice() {
    if (available() || noticeGiven_) return false;
    noticeGiven_ = true;
    return true;
}

void FontCache::DropTextures() {
    shapes_.Drop();
    for (auto& [key, l] : lines_)
        if (l.line.texture) SDL_DestroyTexture(l.line.texture);
    lines_.clear();
    lineBytes_ = 0;
}

// Counted at 4 bytes a pixel, so 200 x 30 is 24000; a line without a texture counts nothing.
// Adding and removing must both use this, or lineBytes_ drifts.
size_t FontCache::Bytes(const Line& l) {
    return l.texture ? static_cast<size_t>(l.w) * static_cast<size_t>(l.h) * 4 : 0;
}

// The font may be closed by a later call or by DropIdle, so the pointer is to be used at once and
// not kept.
TTF_Font* FontCache::Font(int px, bool bold) {
    auto key = std::make_pair(px, bold);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) {
        it->second.lastUsed = frame_;
        return it->second.font;
    }
    const bool fakeBold = bold && bold_.empty();
    TTF_Font* f = TTF_OpenFont(bold && !fakeBold ? bold_.c_str() : regular_.c_str(), px);
    if (!f) return nullptr;
    if (fakeBold) TTF_SetFontStyle(f, TTF_STYLE_BOLD);
    // Making room before the insert keeps the new font out of the choice and the count at
    // kMaxFonts or below.
    if (fonts_.size() >= kMaxFonts) {
        auto oldest = std::min_element(fonts_.begin(), fonts_.end(), [](auto& a, auto& b) {
            return a.second.lastUsed < b.second.lastUsed;
        });
        TTF_CloseFont(oldest->second.font);
        fonts_.erase(oldest);
    }
    fonts_[key] = CachedFont{f, frame_};
    return f;
}

namespace {

// The smallest rectangle holding every pixel that is not wholly transparent;
// the whole surface when its pixels cannot be read as 32-bit with alpha.
SDL_Rect Ink(SDL_Surface* s) {
    const SDL_Rect all{0, 0, s->w, s->h};
    if (s->format->BytesPerPixel != 4 || s->format->Amask == 0 || SDL_MUSTLOCK(s)) return all;
    int x0 = s->w, y0 = s->h, x1 = -1, y1 = -1;
    for (int y = 0; y < s->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(
            static_cast<const Uint8*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch);
        for (int x = 0; x < s->w; ++x)
            if (row[x] & s->format->Amask) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = y;
            }
    }
    // x1 still at -1 means no visible pixel. Otherwise both ends count: ink in columns 3 to 7
    // gives x 3 and width 5.
    if (x1 < 0) return {0, 0, 0, 0};
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

}  // namespace

const FontCache::Line* FontCache::Get(SDL_Renderer* r, const std::string& text, int px, bool bold,
                                      SDL_Color colour) {
    if (!available() || text.empty() || px <= 0) return nullptr;
    if (r != renderer_) {
        DropTextures();
        renderer_ = r;
    }
    // Capped before the key is built, so sizes 500 and 900 share one entry; its w and h are those
    // of the text at 400.
    px = std::min(px, kMaxPx);
    // Opaque red packs to FF0000FF. The casts come before the shifts, since 255 << 24 does not fit
    // an int.
    const Uint32 rgba = static_cast<Uint32>(colour.r) << 24 | static_cast<Uint32>(colour.g) << 16 |
                        static_cast<Uint32>(colour.b) << 8 | colour.a;
    auto key = std::make_tuple(text, px, bold, rgba);
    auto it = lines_.find(key);
    if (it == lines_.end()) {
        Line line;
        if (TTF_Font* f = Font(px, bold)) {
            // A wrap width of 0 breaks lines only at newlines in the text.
            SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), colour, 0);
            if (s) {
                line.texture = SDL_CreateTextureFromSurface(r, s);
                line.w = s->w;
                line.h = s->h;
                line.ink = Ink(s);
                SDL_FreeSurface(s);
                if (line.texture) {
                    SDL_SetTextureBlendMode(line.texture, SDL_BLENDMODE_BLEND);
                    // Pulsing labels stretch the texture; keep them smooth.
                    SDL_SetTextureScaleMode(line.texture, SDL_ScaleModeLinear);
                }
            }
        }
        // A text that will not render is remembered too, so it is not retried every frame.
        it = lines_.emplace(key, CachedLine{line, frame_}).first;
        lineBytes_ += Bytes(line);
        // Cannot remove the line just added: it bears the current frame, and EvictLines stops at
        // such entries. `it` therefore stays valid.
        EvictLines();
    }
    it->second.lastUsed = frame_;
    // The pointer leads into the cache and holds for this frame unless the textures are dropped; a
    // later frame has to ask again.
    return it->second.line.texture ? &it->second.line : nullptr;
}

void FontCache::BeginFrame() {
    ++frame_;
    shapes_.BeginFrame();
    // A look over the whole cache now and then is enough: what is idle
    // lingers a little past kIdleFrames at most.
    if (frame_ % kIdleCheckFrames == 0) DropIdle();
}

void FontCache::DropIdle() {
    // The destroyed texture's pointer is left as it is, because Bytes tests it; setting it to null
    // first would subtract 0.
    sdl::EraseIdle(lines_, frame_, kIdleFrames, [&](CachedLine& l) {
        if (l.line.texture) SDL_DestroyTexture(l.line.texture);
        lineBytes_ -= Bytes(l.line);
    });
    sdl::EraseIdle(fonts_, frame_, kIdleFrames, [](CachedFont& f) { TTF_CloseFont(f.font); });
}

void FontCache::EvictLines() {
    // With no lines left both limits are met, so the search below always has an entry to find.
    while (lineBytes_ > kMaxLineBytes || lines_.size() > kMaxLines) {
        auto oldest = std::min_element(lines_.begin(), lines_.end(), [](auto& a, auto& b) {
            return a.second.lastUsed < b.second.lastUsed;
        });
        // Everything was drawn this frame: keep it all rather than thrash.
        if (oldest->second.lastUsed >= frame_) return;
        if (oldest->second.line.texture) SDL_DestroyTexture(oldest->second.line.texture);
        lineBytes_ -= Bytes(oldest->second.line);
        lines_.erase(oldest);
    }
}

}  // namespace rally
