// Building the engraving parameter table from the catalogue rows.
#include "params/param_table.h"

#include "model/report_error.h"
#include "params/param_catalogue.h"

#include <algorithm>

ParamEntry param_array[PARAM_COUNT];
// Holds parameter numbers in the order they were defined. Only the first param_display_count
// entries belong to the list; whatever lies beyond them is left over from an unlisted row or an
// earlier build.
int16_t param_display_order[PARAM_COUNT];
int16_t param_display_count;
int16_t param_heading_count;
int32_t param_table_linewidth;

// The glyph set the character setters keep; chosen at the start of a build.
static bool sonata_glyphs;

// Numbers that have no parameter. They keep their type so that the final
// check does not take them for forgotten ones.
static const int16_t reserved_ranges[][2] = {
    {83, 101}, {106, 111}, {294, 294}, {339, 341}, {362, 362}, {373, 373}, {377, 377}, {384, 384},
};

// Numbers index param_array directly, so the public setters ask this before they touch an entry. 1
// and 704 pass; 0 and 705 are reported and the caller drops the definition.
static bool valid_number(int16_t n)
{
    if (n >= 1 && n <= PARAM_MAX)
        return true;
    report_error(4, "Bad parameter number %hd in the parameter table", n);
    return false;
}

// Common part of every setter: type, description, cleared values and
// changed flag, and the place in the dialog's list.
static ParamEntry *define(int16_t n, ParamType type, const char *description)
{
    // No check here: n must already have passed valid_number.
    ParamEntry &e = param_array[n];
    e.type = type;
    e.description = description;
    e.changed = 0;
    e.normal = ParamValue{};
    e.cue = ParamValue{};
    // The order of calls becomes the order in the dialog, which is how a parameter ends up under
    // its heading. Once the array is full, a further definition still fills its entry but gets no
    // place in the list.
    if (param_display_count < PARAM_COUNT)
        param_display_order[param_display_count++] = n;
    return &e;
}

// Used for everything but headings and strings. The 50 is a default that define_row replaces when
// the catalogue row brings its own reference size.
static ParamEntry *define_measured(int16_t n, ParamType type, const char *description)
{
    ParamEntry *e = define(n, type, description);
    e->ref_size = 50;
    return e;
}

static int16_t raise_to_min_linewidth(int16_t width)
{
    // With a minimum of 6, a width of 4 becomes 6 and a width of 8 stays 8. The comparison runs in
    // 32 bits because the minimum is kept as int32_t; param_table_init fills it from an int16_t,
    // so such a value survives the cast back.
    return int16_t(std::max<int32_t>(width, param_table_linewidth));
}

void param_heading(int16_t n, const char *description)
{
    if (!valid_number(n))
        return;
    define(n, PARAM_HEADING, description);
    param_heading_count++;
}

// The four integer types share one record form: an i16, and a second one
// for cue notes in the pair types.
static void set_i16(int16_t n, ParamType type, int16_t normal, int16_t cue, const char *description)
{
    if (!valid_number(n))
        return;
    // The entry is written in one go by define, then the values are filled in. They must come
    // after it, since define clears both records.
    ParamEntry *e = define_measured(n, type, description);
    e->normal.i = normal;
    // For a single type the cue argument is dropped, so the 0 passed by the single setters never
    // reaches the record.
    if (param_type_is_pair(type))
        e->cue.i = cue;
}

void param_set_int(int16_t n, int16_t value, const char *description)
{
    set_i16(n, PARAM_INT, value, 0, description);
}

void param_set_int_pair(int16_t n, int16_t normal, int16_t cue, const char *description)
{
    set_i16(n, PARAM_INT_PAIR, normal, cue, description);
}

void param_set_coord(int16_t n, int16_t value, const char *description)
{
    set_i16(n, PARAM_COORD, value, 0, description);
}

void param_set_coord_pair(int16_t n, int16_t normal, int16_t cue, const char *description)
{
    set_i16(n, PARAM_COORD_PAIR, normal, cue, description);
}

// No default line may be thinner than the context's minimum.
void param_set_linewidth(int16_t n, int16_t value, const char *description)
{
    param_set_coord(n, raise_to_min_linewidth(value), description);
}

void param_set_linewidth_pair(int16_t n, int16_t normal, int16_t cue, const char *description)
{
    // Both values are raised separately, so a cue line thinner than the minimum ends up as thick
    // as the minimum even when the normal line is well above it.
    param_set_coord_pair(n, raise_to_min_linewidth(normal), raise_to_min_linewidth(cue), description);
}

void param_set_float(int16_t n, float value, const char *description)
{
    if (valid_number(n))
        param_put_float(define_measured(n, PARAM_FLOAT, description)->normal, value);
}

void param_set_float_pair(int16_t n, float normal, float cue, const char *description)
{
    if (!valid_number(n))
        return;
    ParamEntry *e = define_measured(n, PARAM_FLOAT_PAIR, description);
    param_put_float(e->normal, normal);
    param_put_float(e->cue, cue);
}

void param_set_char(int16_t n, const ParamChar &standard, const ParamChar &sonata, const char *description)
{
    // Only the chosen glyph's record is stored. Switching to the other glyph set therefore needs a
    // new build, not just a change of the preference.
    if (valid_number(n))
        define_measured(n, PARAM_CHAR, description)->normal.c = sonata_glyphs ? sonata : standard;
}

void param_set_char4(int16_t n, const ParamChar &normal, const ParamChar &cue, const ParamChar &sonata_normal,
                     const ParamChar &sonata_cue, const char *description)
{
    if (!valid_number(n))
        return;
    ParamEntry *e = define_measured(n, PARAM_CHAR_PAIR, description);
    e->normal.c = sonata_glyphs ? sonata_normal : normal;
    e->cue.c = sonata_glyphs ? sonata_cue : cue;
}

void param_set_string(int16_t n, const char *text, int16_t font, const char *description)
{
    if (!valid_number(n))
        return;
    ParamEntry *e = define(n, PARAM_STRING, description);
    e->normal.s.font = font;
    size_t len = std::strlen(text);
    // The field has 8 bytes and one is kept for the NUL, so a text of 8 characters or more is
    // reported and cut to its first 7 rather than refused.
    if (len >= sizeof e->normal.s.text) {
        report_error(4, "String too long for '%s' parameter!", description);
        len = sizeof e->normal.s.text - 1;
    }
    std::memcpy(e->normal.s.text, text, len);
}

// Lets several rows carry the same number under opposite conditions. The standard and Sonata
// conditions exclude each other, as do the two simplified ones, so of such a pair exactly one row
// is defined in a build.
static bool row_applies(const ParamDef &row, const ParamTableInputs &in)
{
    switch (row.when) {
    case WHEN_ALWAYS: return true;
    case WHEN_STANDARD_GLYPHS: return in.default_music_font != 1;
    case WHEN_SONATA_GLYPHS: return in.default_music_font == 1;
    case WHEN_SIMPLIFIED: return in.simplified_font != 0;
    case WHEN_NO_SIMPLIFIED: return in.simplified_font == 0;
    }
    return false;
}

// Decides only whether the parameter appears in the dialog's list. An unlisted row is still
// defined and can be looked up like the others.
static bool row_listed(const ParamDef &row, const ParamTableInputs &in)
{
    switch (row.listing) {
    case LIST_ALWAYS: return true;
    case LIST_NEVER: return false;
    case LIST_WITH_SIMPLIFIED: return in.simplified_font != 0;
    }
    return true;
}

static void define_row(const ParamDef &row, const ParamTableInputs &in)
{
    const int16_t n = row.number;
    const char *d = row.description;
    // Taken before the setter runs, because define appends the number without knowing whether the
    // row is to be listed.
    const int16_t listed_before = param_display_count;
    // Worked on as a copy, since the catalogue row is const and the font may have to be replaced
    // by a number known only at run time.
    ParamChar c[4] = {row.c[0], row.c[1], row.c[2], row.c[3]};
    if (row.font_from != FONT_AS_GIVEN) {
        int16_t font = row.font_from == FONT_SYMBOL_PLATFORM ? in.symbol_font : in.simplified_font;
        // All four records get the font, whichever of them the setter uses later.
        for (ParamChar &rec : c)
            rec.font = font;
    }
    switch (row.setter) {
    case SET_HEADING: param_heading(n, d); break;
    case SET_INT: param_set_int(n, row.v[0], d); break;
    case SET_INT_PAIR: param_set_int_pair(n, row.v[0], row.v[1], d); break;
    case SET_COORD: param_set_coord(n, row.v[0], d); break;
    case SET_COORD_PAIR: param_set_coord_pair(n, row.v[0], row.v[1], d); break;
    case SET_LINEWIDTH: param_set_linewidth(n, row.v[0], d); break;
    case SET_LINEWIDTH_PAIR: param_set_linewidth_pair(n, row.v[0], row.v[1], d); break;
    // A row marked note_spacing ignores its own float and takes its value from the context: an
    // input of 0.25 gives 0.75.
    case SET_FLOAT: param_set_float(n, row.note_spacing ? 1.0f - in.note_spacing : row.f[0], d); break;
    case SET_FLOAT_PAIR: param_set_float_pair(n, row.f[0], row.f[1], d); break;
    // The slots of c are normal, cue, Sonata normal, Sonata cue. A single character has no cue, so
    // it uses slots 0 and 2.
    case SET_CHAR: param_set_char(n, c[0], c[2], d); break;
    case SET_CHAR4: param_set_char4(n, c[0], c[1], c[2], c[3], d); break;
    case SET_STRING: param_set_string(n, row.text, row.v[0], d); break;
    }
    // Has to follow the switch, because the measured setters write 50 into the same field. A zero
    // in the row means that the setter's value stands.
    if (row.ref_size)
        param_array[n].ref_size = row.ref_size;
    // Defined but kept out of the list: give the slot to the next definition.
    if (!row_listed(row, in))
        param_display_count = listed_before;
}

void param_define_rows(const ParamDef *rows, size_t count, const ParamTableInputs &inputs)
{
    // Rows are taken strictly in catalogue order, since that order becomes the dialog's grouping
    // of parameters under headings.
    for (size_t i = 0; i < count; i++)
        if (row_applies(rows[i], inputs))
            define_row(rows[i], inputs);
}

void param_table_init(const ParamTableInputs &inputs)
{
    // The minimum line width and the glyph choice must be set before any row is defined, because
    // the setters read them from these variables rather than from the inputs.
    param_table_linewidth = inputs.min_linewidth;
    sonata_glyphs = inputs.default_music_font == 1;
    // Forgets the types of the previous build. Without this, a number that no row defines this
    // time would keep its old type and slip through the check in param_init.
    for (int n = 1; n <= PARAM_MAX; n++)
        param_array[n].type = PARAM_UNDEFINED;
    param_display_count = 0;
    param_heading_count = 0;
    // The first half comes before the second, which param_init adds, so the display order runs on
    // from one to the other. Both counts must be zero by now.
    param_define_rows(param_catalogue_first, param_catalogue_first_count, inputs);
    param_init(inputs);
}

void param_init(const ParamTableInputs &inputs)
{
    param_define_rows(param_catalogue_second, param_catalogue_second_count, inputs);
    // Runs after the rows and before the check: both ends of each range are included, so {83, 101}
    // marks 19 numbers, and a single number is written as a range with equal ends.
    for (const auto &range : reserved_ranges)
        for (int n = range[0]; n <= range[1]; n++)
            param_array[n].type = PARAM_RESERVED;
    // Reports every number still without a type and goes on, so one build lists all the gaps. The
    // description of the entry before it helps to find the place in the catalogue.
    for (int n = 1; n <= PARAM_MAX; n++) {
        if (param_array[n].type != PARAM_UNDEFINED)
            continue;
        // Entry 0 and reserved numbers have no description to name.
        const char *before = param_array[n - 1].description;
        report_error(4, "Unitialized parameter in param_init == %hd; after \"%s\"", int16_t(n),
                     before ? before : "");
    }
}
