// Bringing node records of older file versions up to the current format, one
// record at a time as it is read. Each change is tied to the version that
// introduced the field it mends; the kinds are the nodes' own (no context
// hides a node here).
#include <cstdio>
#include <cstring>

#include "documents/header.h"
#include "documents/reader.h"
#include "model/alerts.h"
#include "model/fields.h"
#include "model/report_error.h"
#include "params/params_services.h"
#include "shell/shell_services.h"

namespace {

// The offset counts bytes from the start of the record, which must already be in memory order.
// Copying with memcpy puts no demand on the alignment of the node's bytes.
int16_t word(Node n, int at)
{
    int16_t v;
    std::memcpy(&v, rec(n) + at, 2);
    return v;
}
void set_word(Node n, int at, int16_t v) { std::memcpy(rec(n) + at, &v, 2); }
// Points become tenths of a point, so 72 is stored as 720. The product is narrowed to 16 bits,
// which holds for values from -3276 to 3276.
void words_times_ten(Node n, std::initializer_list<int> offsets)
{
    for (int at : offsets)
        set_word(n, at, int16_t(word(n, at) * 10));
}

bool char_parameter(Node param)
{
    // A number outside 1..PARAM_MAX is answered with false before param_array is indexed with it.
    int number = xparam_index(param);
    if (number < 1 || number > PARAM_MAX)
        return false;
    int type = param_array[number].type;
    return type == 8 || type == 9;
}

// Before 319 positions were points, now page units; before 321 system
// boundaries, texts and lines belonged to every context.
void upgrade_before_321(Node n, int16_t voice, int k)
{
    ReadState &st = read_state;
    if (file_version < 319) {
        switch (k) {
        case PRINT: {
            // Of the scaled values only 30 and 50 are kept: a stored 3 becomes 30, while a stored
            // 4 becomes 40 and is then replaced by 50.
            int forcues = xxxforcues(n) * 10;
            set_xxxforcues(n, forcues == 50 || forcues == 30 ? forcues : 50);
            if (raw_context(n) == 0)
                set_xcontext(n, 1);
            break;
        }
        case LINE: words_times_ten(n, {2, 4, 6, 8, 12, 14, 16, 18}); break;
        case TPARAM:
            words_times_ten(n, {2, 4});
            // The font is compared by its number as stored, because upgrade_node applies
            // MacFontToOrlan only after this step.
            if (platform_fonts.vosk != 0 && xtextfont(n) == platform_fonts.vosk && xtextsize(n) == 24)
                set_xtextsize(n, 12);
            break;
        case CMOVE:
        case SMOVE:
        case SPACE: words_times_ten(n, {2}); break;
        }
    }
    if (file_version >= 321)
        return;
    // An ENDSYST inside the piece with context 0 moves to context 1 and takes the CLEF and KEYSIG
    // records after it along. PRINT records may stand between them without ending the run; other
    // kinds end it.
    if (k == ENDSYST) {
        if (xendpiece(n) == 0 && xstartpiece(n) == 0 && raw_context(n) == 0) {
            set_xcontext(n, 1);
            st.system_start_context_fix = true;
        }
    } else if (k == CLEF || k == KEYSIG) {
        if (raw_context(n) == 0 && st.system_start_context_fix)
            set_xcontext(n, 1);
    } else if (k == PRINT) {
        if (xxxforcues(n) == 0)
            set_xxxforcues(n, 50);
    } else {
        st.system_start_context_fix = false;
    }
    if (k == LINE && xline_everypart(n)) {
        if (voice == 0)
            set_xline_everypart(n, 0);
        else
            set_xcontext(n, -1);
    }
    if (k == TPARAM) {
        // A TPARAM that is not adjacent decides for itself from its xeverypart; an adjacent one
        // inherits the answer of the TPARAM before it. The TEXT records that follow use the same
        // state, so records must arrive in file order.
        st.parts_only_text = (!xadjacent(n) && xeverypart(n)) || (xadjacent(n) && st.parts_only_text);
        if (st.parts_only_text) {
            if (voice == 0)
                set_xeverypart(n, 0);
            else
                set_xcontext(n, -1);
        }
    }
    if (k == TEXT && st.parts_only_text && voice != 0)
        set_xcontext(n, -1);
}

void upgrade_321_texts(Node n, int k)
{
    ReadState &st = read_state;
    if (k == NA) {
        st.text_context_fix = true;
        st.text_fix_context = int8_t(raw_context(n));
    }
    // Clearing comes before use, so a TPARAM that starts a new text keeps its own context, while
    // adjacent ones and TEXT records after an NA take the context of that NA.
    if (k == TPARAM && !xadjacent(n))
        st.text_context_fix = false;
    if ((k == TEXT || k == TPARAM) && st.text_context_fix) {
        report_error(4, "Your piece has some text problems which are being fixed.");
        set_xcontext(n, st.text_fix_context);
    }
}

void upgrade_note(Node n)
{
    if (file_version < 322) {
        set_xlgval(n, xstring(n) + 1);
        set_xstring(n, 0);
    }
    if (file_version < 324) {
        int tupl = xtupl(n);
        if (tupl == 1) {
            set_xintimeof(n, 4);
        } else {
            // For tupl from 2 up, k ends as the exponent of the largest power of two not above it.
            // For tupl 3 it is 1, giving 8, or 8 + 4 = 12 with dots; for tupl 5 it is 2, giving 16
            // or 24. The dots are then cleared because intimeof already includes them.
            int k = 0;
            while (tupl >= 2 && (2 << k) <= tupl)
                ++k;
            int intimeof = xdots(n) == 0 ? (1 << (k + 2)) : (1 << (k + 2)) + (1 << (k + 1));
            set_xintimeof(n, uint32_t(intimeof) & 0xFF);
            set_xdots(n, 0);
        }
    }
    if (file_version < 325)
        set_xtie(n, xtie(n) < 2 ? 0 : 3);
}

// Colours before 336 were marked by the top bits of the colour words.
void upgrade_335_color(Node n)
{
    if (xnote_color(n) != 0)
        return;
    // Each test is true when at least one of the top two bits of the colour word is set. With none
    // or all three true, the code stays 0.
    bool a = (xxxcolor(n, 0) >> 14) != 0, b = (xxxcolor(n, 1) >> 14) != 0, c = (xxxcolor(n, 2) >> 14) != 0;
    int code = 0;
    if (a && !b && !c)
        code = 1;
    else if (c && !a && !b)
        code = 2;
    else if (b && !a && !c)
        code = 3;
    else if (a && c && !b)
        code = 4;
    else if (a && b && !c)
        code = 5;
    else if (b && c && !a)
        code = 6;
    set_xnote_color(n, code);
}

// Before 338 MIDI programs were numbered from 0.
void upgrade_program_text(Node n)
{
    // One byte longer than the field, so a text that fills the field completely still ends in a
    // zero for strlen and sscanf.
    char text[xtext_count + 1] = {};
    std::memcpy(text, xtext_bytes(n), xtext_count);
    int program;
    if (std::strlen(text) >= 13 || std::sscanf(text, "program %d", &program) != 1)
        return;
    ReadState &st = read_state;
    // The question is put at the first program text found, and its answer holds for the rest of
    // the document.
    if (st.ask_program_offset) {
        st.ask_program_offset = false;
        char question[400];
        std::snprintf(question, sizeof question,
                      "Do you want the MIDI program specifications in this piece to have 1 added to the program "
                      "number?  Vorn %s numbers MIDI programs 1-128; if your piece assumes 0-127, click YES to "
                      "fix the piece.",
                      program_version_text);
        st.program_offset_answer = yesno_alert(question, 0) == 1;
    }
    if (!st.program_offset_answer)
        return;
    // The whole field is zeroed first so that nothing of the old text remains behind the new one.
    // "program 0" becomes "program 1".
    std::memset(xtext_bytes(n), 0, xtext_count);
    std::snprintf(text, sizeof text, "program %d", program + 1);
    std::memcpy(xtext_bytes(n), text, std::strlen(text));
}

} // namespace

void upgrade_node(Node n, int16_t voice)
{
    // The steps run from older versions to newer ones, and later steps read what earlier ones
    // wrote. A PRINT of version 318 with a stored cue value of 3 goes to 30, then to flag 1, then
    // to staff size 30 if it has no tablature; another order would give another size.
    const int k = raw_kind(n);
    upgrade_before_321(n, voice, k);
    if (file_version == 321)
        upgrade_321_texts(n, k);
    if (k == NOTE)
        upgrade_note(n);
    if (k == PRINT && file_version < 327)
        set_xxxforcues(n, xxxforcues(n) == 30 ? 1 : 0);
    if (k == BAR && file_version < 328) {
        set_xhiden(n, option_word(1, OPT_SETTING_4) == 0 ? 1 : 0);
        set_xrestart(n, 0);
        set_xrestart_num(n, 0);
    }
    if (file_version < 332) {
        if (k == TPARAM)
            set_xtextfont(n, MacFontToOrlan(xtextfont(n)));
        // Only a character value starts with a font number.
        if (k == PARAM && char_parameter(n))
            set_word(n, 10, MacFontToOrlan(word(n, 10)));
    }
    if (file_version < 334) {
        if (k == PRINT)
            set_xstaffsize(n, xtablature(n) == 0 ? (xxxforcues(n) == 0 ? 50 : 30) : 100);
        if (k == PARAM)
            set_xparam_stsize(n, 50);
    }
    // Only these two parameters are scaled down, in the value word at byte 10: 120 becomes 12, and
    // a remainder is dropped.
    if (file_version < 335 && k == PARAM && (xparam_index(n) == 560 || xparam_index(n) == 129))
        set_word(n, 10, int16_t(word(n, 10) / 10));
    if (file_version == 335) {
        if (k == COLOR)
            upgrade_335_color(n);
        if (k == PRINT && xstaffsize(n) > 120)
            set_xstaffsize(n, int16_t(uint16_t(xstaffsize(n)) >> 8));
    }
    if (file_version < 338 && k == TEXT)
        upgrade_program_text(n);
}
