// libchafa, loaded when the terminal display is asked for, as SDL is for a window: a run that
// draws in no terminal never links libchafa and glib under it.
#pragma once

#include <chafa.h>

#include <string>

#define GIFVIEW_CHAFA_FUNCTIONS(F)       \
    F(term_db_get_default)               \
    F(term_db_detect)                    \
    F(term_info_have_seq)                \
    F(term_info_supplement)              \
    F(term_info_unref)                   \
    F(term_info_emit_clear)              \
    F(term_info_emit_cursor_to_pos)      \
    F(term_info_emit_disable_cursor)     \
    F(term_info_emit_enable_cursor)      \
    F(term_info_emit_reset_attributes)   \
    F(term_info_emit_set_color_fgbg_16)  \
    F(term_info_emit_set_color_fgbg_256) \
    F(term_info_emit_set_color_fgbg_direct) \
    F(symbol_map_new)                    \
    F(symbol_map_add_by_range)           \
    F(symbol_map_add_by_tags)            \
    F(symbol_map_unref)                  \
    F(canvas_config_new)                 \
    F(canvas_config_set_canvas_mode)     \
    F(canvas_config_set_cell_geometry)   \
    F(canvas_config_set_color_extractor) \
    F(canvas_config_set_dither_grain_size) \
    F(canvas_config_set_dither_mode)     \
    F(canvas_config_set_geometry)        \
    F(canvas_config_set_pixel_mode)      \
    F(canvas_config_set_symbol_map)      \
    F(canvas_config_unref)               \
    F(canvas_new)                        \
    F(canvas_unref)                      \
    F(canvas_draw_all_pixels)            \
    F(canvas_get_char_at)                \
    F(canvas_get_raw_colors_at)          \
    F(canvas_set_colors_at)              \
    F(canvas_print)

struct ChafaLibrary {
#define GIFVIEW_CHAFA_POINTER(name) decltype(&chafa_##name) name;
    GIFVIEW_CHAFA_FUNCTIONS(GIFVIEW_CHAFA_POINTER)
#undef GIFVIEW_CHAFA_POINTER
    // glib's, for the text libchafa prints; found through libchafa, which links glib.
    decltype(&g_string_free) string_free;
};

// libchafa's functions, loaded once; null, with the reason in `why`, when the library or one
// of its functions is not there.
const ChafaLibrary* loadChafa(std::string& why);

// The functions once loadChafa has given them (the terminal display loads them when it
// opens); a run that reaches here without them ends with the reason.
const ChafaLibrary& chafa();
