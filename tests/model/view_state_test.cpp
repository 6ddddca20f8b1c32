// The per-piece and per-view globals of view_state.def: a window switch
// brings every one of them back byte for byte, and between views nothing
// of the view left behind survives in a global that has a "no view" value.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "model/view_state.h"
#include "params/param_table.h"

namespace {

struct Global {
    std::string name;
    void *address;
    size_t size;
    bool by_hand;
    // The bytes the global must hold with no view current; empty when it
    // keeps its value.
    std::vector<uint8_t> none;
};

template <typename T, typename V> void fill_with(T &object, const V &value)
{
    if constexpr (std::is_array_v<T>) {
        for (auto &element : object)
            fill_with(element, value);
    } else {
        object = value;
    }
}

template <typename T, typename V> std::vector<uint8_t> none_bytes(const V &value)
{
    if constexpr (std::is_same_v<V, KeepValue>) {
        return {};
    } else {
        struct Box {
            T object;
        };
        auto box = std::make_unique<Box>();
        std::memset(static_cast<void *>(&box->object), 0xEE, sizeof(T));
        fill_with(box->object, value);
        const auto *bytes = reinterpret_cast<const uint8_t *>(&box->object);
        return {bytes, bytes + sizeof(T)};
    }
}

std::vector<Global> table_globals()
{
    std::vector<Global> globals;
#define PIECE(type, name, extent, start, none)                                                                 \
    globals.push_back({#name, &name, sizeof name, false, none_bytes<type extent>(none)});
#define VIEW PIECE
#define VIEW_BY_HAND(type, name, extent, start, none)                                                          \
    globals.push_back({#name, &name, sizeof name, true, none_bytes<type extent>(none)});
#include "model/view_state.def"
    return globals;
}

// A byte pattern of its own per global, so that two globals swapped in the
// records would show.
void scribble(const std::vector<Global> &globals, int seed)
{
    for (size_t g = 0; g < globals.size(); ++g)
        std::memset(globals[g].address, int(seed + g * 7) | 1, globals[g].size);
    for (int p = 0; p < PARAM_COUNT; ++p)
        param_array[p].changed = uint8_t(seed + p);
}

bool holds(const Global &global, int seed, size_t index)
{
    const auto *bytes = static_cast<const uint8_t *>(global.address);
    for (size_t i = 0; i < global.size; ++i)
        if (bytes[i] != uint8_t(int(seed + index * 7) | 1))
            return false;
    return true;
}

TEST(ViewState, ASwitchBringsEveryGlobalBackAndLeavesNothingBetweenViews)
{
    const std::vector<Global> globals = table_globals();
    auto before_piece = std::make_unique<PieceState>();
    auto before_view = std::make_unique<ViewState>();
    save_piece_globals(before_piece.get());
    save_view_globals(before_view.get());
    auto piece = std::make_unique<PieceState>();
    auto view = std::make_unique<ViewState>();

    scribble(globals, 0x10);
    save_piece_globals(piece.get());
    save_view_globals(view.get());

    // Another view's values, then no view at all.
    scribble(globals, 0x40);
    reset_view_globals();
    for (size_t g = 0; g < globals.size(); ++g) {
        const Global &global = globals[g];
        if (global.none.empty()) {
            EXPECT_TRUE(holds(global, 0x40, g)) << global.name << " is kept";
            continue;
        }
        EXPECT_EQ(std::memcmp(global.address, global.none.data(), global.size), 0)
            << global.name << " has no value of the view left";
    }

    load_piece_globals(piece.get());
    load_view_globals(view.get());
    for (size_t g = 0; g < globals.size(); ++g)
        if (!globals[g].by_hand) {
            EXPECT_TRUE(holds(globals[g], 0x10, g)) << globals[g].name << " comes back";
        }
    for (int p = 0; p < PARAM_COUNT; ++p)
        ASSERT_EQ(param_array[p].changed, uint8_t(0x10 + p)) << "parameter " << p;

    save_view_globals(view.get()); // hands the scribbled page over
    load_piece_globals(before_piece.get());
    load_view_globals(before_view.get());
}

TEST(ViewState, ThePageImageMovesToTheRecordAndTheGlobalsForgetIt)
{
    QImage *image = reinterpret_cast<QImage *>(uintptr_t(0x1000)); // never drawn on
    offscreen_port = GrafPort{};
    offscreen_port.image = image;
    offscreen_bits = &offscreen_port.portBits;
    auto view = std::make_unique<ViewState>();

    save_view_globals(view.get());
    EXPECT_EQ(offscreen_port.image, nullptr) << "the next view's page must not dispose of this one";
    EXPECT_EQ(offscreen_bits, nullptr);
    EXPECT_EQ(view->offscreen_port.image, image);

    load_view_globals(view.get());
    EXPECT_EQ(offscreen_port.image, image);
    EXPECT_EQ(offscreen_bits, &offscreen_port.portBits);

    view->offscreen_port = GrafPort{};
    load_view_globals(view.get());
    EXPECT_EQ(offscreen_bits, nullptr) << "a view without a page has no pixels";
}

} // namespace
