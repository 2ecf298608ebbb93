// The text cache: what the renderer may hold on to while it paints a frame.
#include "engine/sdl/sdl_text.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rally {
namespace {

// A frame records every text first and paints them afterwards, so none of the
// frame's textures may go while it is recorded, however many texts it has.
TEST(FontCacheTest, TexturesOfAFrameLastUntilTheNextFrameHoweverManyTexts) {
    FontCache fonts;
    if (!fonts.available()) GTEST_SKIP() << "no font on this machine";
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(r, nullptr) << SDL_GetError();
    {
        const SDL_Color white{255, 255, 255, 255};
        fonts.BeginFrame();
        std::vector<const FontCache::Line*> lines;
        std::vector<SDL_Texture*> textures;
        for (int i = 0; i < 300; ++i) {
            lines.push_back(fonts.Get(r, std::to_string(i), 12, false, white));
            ASSERT_NE(lines.back(), nullptr);
            textures.push_back(lines.back()->texture);
        }
        EXPECT_EQ(fonts.textureCount(), 300u);
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i]->texture, textures[i]) << "text " << i;
            int w = 0;
            EXPECT_EQ(SDL_QueryTexture(textures[i], nullptr, nullptr, &w, nullptr), 0)
                << "text " << i << ": " << SDL_GetError();
        }
        // The next frame makes room again.
        fonts.BeginFrame();
        fonts.Get(r, "next", 12, false, white);
        EXPECT_LE(fonts.textureCount(), 256u);
    }
    fonts.DropTextures();
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(surface);
}

// Big texts are bounded by their bytes, long before their number matters.
TEST(FontCacheTest, TextsStayWithinTheirBytes) {
    FontCache fonts;
    if (!fonts.available()) GTEST_SKIP() << "no font on this machine";
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(r, nullptr) << SDL_GetError();
    for (int i = 0; i < 200; ++i) {
        fonts.BeginFrame();
        ASSERT_NE(fonts.Get(r, std::to_string(1000 + i), 120, true, {255, 255, 255, 255}), nullptr);
        ASSERT_LE(fonts.textureBytes(), FontCache::kMaxLineBytes) << "text " << i;
    }
    fonts.DropTextures();
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(surface);
}

}  // namespace
}  // namespace rally
