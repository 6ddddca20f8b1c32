// The part operations of the Parts and Voices dialog.
#include "editing/parts_voices.h"

#include "model/changed_flags.h"
#include "model/fields.h"
#include "model/part_names.h"
#include "model/report_error.h"
#include "model/undo.h"
#include "model/view_state.h"
#include "shell/list_boxes.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The part names of the row's voices, in row order, each once.
std::vector<std::string> row_part_names(Node row)
{
    std::vector<std::string> names;
    for (int i = 0; row && i < std::min<int>(xvcount(row), xventry_count); ++i) {
        int16_t v = int16_t(xventry(row, i) >> 2);
        if (v >= voice_count)
            continue;
        std::string name = voice_part_name(v);
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    }
    return names;
}

// The checks of a new part name: the message that refuses it, or null.
const char *name_refusal(const char *name, const std::string &own, const char *empty, const char *taken)
{
    if (!*name)
        return empty;
    if (!legal_part_name(name))
        return "Illegal part name.";
    for (int16_t v = 0; v < voice_count && v < MAX_VOICES; ++v) {
        std::string used = voice_part_name(v);
        if (used != own && same_name(used.c_str(), name))
            return taken;
    }
    return nullptr;
}

} // namespace

int16_t rename_part(Node staff)
{
    std::vector<std::string> names = row_part_names(staff);
    if (names.empty())
        return 0;
    std::vector<const char *> list{nullptr};
    for (const std::string &n : names)
        list.push_back(n.c_str());
    list.push_back(nullptr);
    // Room beyond the 16 characters, so that a longer name is refused, not cut.
    char name[64];
    const char *prompt = "Rename Part:";
    for (;;) {
        uint32_t chosen = choose_or_name_dialog(name, sizeof name, prompt, list.data());
        prompt = nullptr;
        if (chosen == 0)
            return 0;
        const std::string &own = names[std::min<size_t>(chosen, names.size()) - 1];
        const char *refusal = name_refusal(name, own, "Please type the new name for the part.",
                                           "Another part already has that name; please pick a new name.");
        if (refusal) {
            report_error(2, "%s", refusal);
            continue;
        }
        choose_or_name_dialog(nullptr, 0, nullptr, list.data());
        for (int16_t v = 0; v < voice_count && v < MAX_VOICES; ++v) {
            Node vinfo = voice_vinfo(v);
            if (!vinfo || vinfo_part_name(vinfo) != own)
                continue;
            modifyvc_with_undo(vinfo);
            set_vinfo_part_name(vinfo, name);
        }
        set_OrlanDirty_and_PARTIALLY_FORMATTED(1, 3, 0);
        return 1;
    }
}
