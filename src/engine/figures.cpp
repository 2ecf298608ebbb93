/*
 * Keeps one process-wide table of outlines indexed by figure id, which RegisterFigure fills and
 * RegisteredFigure reads.
 */
#include "engine/figures.h"

#include <array>
#include <stdexcept>
#include <string>
#include <utility>

namespace rally {

namespace {

std::array<FigureOutline, 256>& Outlines() {
    static std::array<FigureOutline, 256> outlines;
    return outlines;
}

}  // namespace

void RegisterFigure(Figure id, FigureOutline outline) {
    const auto index = static_cast<std::uint8_t>(id);
    if (index < kFirstOwnFigure)
        throw std::invalid_argument("figure id " + std::to_string(index) + " is the engine's");
    Outlines()[index] = std::move(outline);
}

const FigureOutline* RegisteredFigure(Figure id) {
    // The cast to eight bits keeps the index within the 256 slots; an empty slot tests false and
    // gives null.
    const FigureOutline& outline = Outlines()[static_cast<std::uint8_t>(id)];
    return outline ? &outline : nullptr;
}

}  // namespace rally
