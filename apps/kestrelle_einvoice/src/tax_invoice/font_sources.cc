#include "tax_invoice/font_sources.h"

#include <dlfcn.h>
#include <fontconfig/fontconfig.h>
#include <hb.h>
#include <sys/stat.h>

#include <cstdlib>
#include <mutex>

namespace tax_invoice {

namespace {

constexpr std::string_view kNoto = "/usr/share/fonts/truetype/noto/";

FaceSource noto(std::string family, std::string_view file, std::vector<hb_script_t> scripts,
                bool path_first = false) {
  FaceSource source;
  source.family = std::move(family);
  source.path = std::string(kNoto) + std::string(file);
  source.path_first = path_first;
  for (hb_script_t script : scripts) source.scripts.push_back(script);
  return source;
}

bool is_file(const std::string& path) {
  struct stat info {};
  return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The functions of fontconfig looked up once it is opened.
// clang-format off
#define KESTRELLE_FONTCONFIG_FUNCTIONS(X) \
  X(FcInitLoadConfigAndFonts)             \
  X(FcConfigDestroy)                      \
  X(FcFini)                               \
  X(FcPatternCreate)                      \
  X(FcPatternAddString)                   \
  X(FcPatternDestroy)                     \
  X(FcObjectSetBuild)                     \
  X(FcObjectSetDestroy)                   \
  X(FcFontList)                           \
  X(FcFontSetDestroy)                     \
  X(FcPatternGetString)                   \
  X(FcPatternGetInteger)                  \
  X(FcPatternGetBool)
// clang-format on

// fontconfig is opened the first time a face is looked for through it, so
// that a run whose text needs only the everyday faces neither maps the
// library nor reads its configuration and cache. A system without it keeps
// Debian's paths.
class FontConfig {
 public:
  static const FontConfig* get() {
    static FontConfig instance;
    static const bool opened = instance.open();
    return opened ? &instance : nullptr;
  }

  // What fontconfig holds goes back at exit, so that a leak checker sees
  // none of it.
  ~FontConfig() {
    if (config_ != nullptr) {
      fc_.FcConfigDestroy(config_);
      fc_.FcFini();
    }
  }

  // The regular upright face of `family`, if fontconfig knows one.
  FaceFile find(const std::string& family) const {
    std::lock_guard lock(mutex_);
    FaceFile found;
    FcPattern* pattern = fc_.FcPatternCreate();
    if (pattern == nullptr) return found;
    fc_.FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcObjectSet* objects = fc_.FcObjectSetBuild(FC_FILE, FC_INDEX, FC_WEIGHT, FC_SLANT, FC_WIDTH,
                                                FC_VARIABLE, static_cast<char*>(nullptr));
    FcFontSet* set = objects != nullptr ? fc_.FcFontList(config_, pattern, objects) : nullptr;
    int best = -1;
    for (int i = 0; set != nullptr && i < set->nfont; ++i) {
      FcPattern* font = set->fonts[i];
      FcChar8* file = nullptr;
      int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN, width = FC_WIDTH_NORMAL;
      FcBool variable = FcFalse;
      if (fc_.FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) continue;
      fc_.FcPatternGetInteger(font, FC_INDEX, 0, &index);
      fc_.FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
      fc_.FcPatternGetInteger(font, FC_SLANT, 0, &slant);
      fc_.FcPatternGetInteger(font, FC_WIDTH, 0, &width);
      fc_.FcPatternGetBool(font, FC_VARIABLE, 0, &variable);
      // A variable font's named instances stand in its index's upper half;
      // only a face read as it is will do.
      if (slant != FC_SLANT_ROMAN || width != FC_WIDTH_NORMAL || variable || index > 0xFFFF) {
        continue;
      }
      const int distance = std::abs(weight - FC_WEIGHT_REGULAR);
      if (best < 0 || distance < best) {
        best = distance;
        found.path = reinterpret_cast<const char*>(file);
        found.index = static_cast<unsigned>(index);
      }
    }
    if (set != nullptr) fc_.FcFontSetDestroy(set);
    if (objects != nullptr) fc_.FcObjectSetDestroy(objects);
    fc_.FcPatternDestroy(pattern);
    return found;
  }

 private:
  template <typename F>
  bool bind(F& function, const char* name) {
    function = reinterpret_cast<F>(dlsym(library_, name));
    return function != nullptr;
  }

  bool open() {
    library_ = dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_LOCAL);
    if (library_ == nullptr) return false;
    bool bound = true;
#define KESTRELLE_BIND(name) bound = bound && bind(fc_.name, #name);
    KESTRELLE_FONTCONFIG_FUNCTIONS(KESTRELLE_BIND)
#undef KESTRELLE_BIND
    if (!bound) return false;
    config_ = fc_.FcInitLoadConfigAndFonts();
    return config_ != nullptr;
  }

  void* library_ = nullptr;
  FcConfig* config_ = nullptr;
  // fontconfig's configuration is not to be read from two threads at once.
  mutable std::mutex mutex_;
  // Each function, looked up by its name.
  struct Functions {
#define KESTRELLE_DECLARE(name) decltype(&::name) name = nullptr;
    KESTRELLE_FONTCONFIG_FUNCTIONS(KESTRELLE_DECLARE)
#undef KESTRELLE_DECLARE
  } fc_;
};

FaceFile through_fontconfig(const FaceSource& source) {
  if (source.family.empty()) return {};
  const FontConfig* fc = FontConfig::get();
  return fc != nullptr ? fc->find(source.family) : FaceFile{};
}

}  // namespace

std::vector<FaceSource> invoice_faces() {
  FaceSource dejavu;
  dejavu.family = "DejaVu Sans";
  dejavu.path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  dejavu.path_first = true;
  // Chinese, Japanese and Korean, where fonts-noto-cjk (which the package
  // recommends, at 90 MB) is installed: its simplified Chinese face.
  FaceSource cjk;
  cjk.family = "Noto Sans CJK SC";
  cjk.path = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
  cjk.index = 2;
  for (hb_script_t script : {HB_SCRIPT_HAN, HB_SCRIPT_HIRAGANA, HB_SCRIPT_KATAKANA,
                             HB_SCRIPT_HANGUL, HB_SCRIPT_BOPOMOFO}) {
    cjk.scripts.push_back(script);
  }
  std::vector<FaceSource> faces = {
      noto("Noto Sans", "NotoSans-Regular.ttf",
           {HB_SCRIPT_LATIN, HB_SCRIPT_COMMON, HB_SCRIPT_INHERITED}, true),
      noto("Noto Sans Devanagari", "NotoSansDevanagari-Regular.ttf", {HB_SCRIPT_DEVANAGARI}, true),
      dejavu,
      noto("Noto Sans Bengali", "NotoSansBengali-Regular.ttf", {HB_SCRIPT_BENGALI}),
      noto("Noto Sans Gujarati", "NotoSansGujarati-Regular.ttf", {HB_SCRIPT_GUJARATI}),
      noto("Noto Sans Gurmukhi", "NotoSansGurmukhi-Regular.ttf", {HB_SCRIPT_GURMUKHI}),
      noto("Noto Sans Oriya", "NotoSansOriya-Regular.ttf", {HB_SCRIPT_ORIYA}),
      noto("Noto Sans Tamil", "NotoSansTamil-Regular.ttf", {HB_SCRIPT_TAMIL}),
      noto("Noto Sans Telugu", "NotoSansTelugu-Regular.ttf", {HB_SCRIPT_TELUGU}),
      noto("Noto Sans Kannada", "NotoSansKannada-Regular.ttf", {HB_SCRIPT_KANNADA}),
      noto("Noto Sans Malayalam", "NotoSansMalayalam-Regular.ttf", {HB_SCRIPT_MALAYALAM}),
      // Naskh rather than Nastaliq: a Nastaliq word slopes down through
      // nearly two lines of an invoice's table.
      noto("Noto Naskh Arabic", "NotoNaskhArabic-Regular.ttf", {HB_SCRIPT_ARABIC}),
      noto("Noto Sans Ol Chiki", "NotoSansOlChiki-Regular.ttf", {HB_SCRIPT_OL_CHIKI}),
      noto("Noto Sans Meetei Mayek", "NotoSansMeeteiMayek-Regular.ttf", {HB_SCRIPT_MEETEI_MAYEK}),
      cjk,
  };
  return faces;
}

std::vector<FaceSource> faces_at(const std::vector<std::string>& paths) {
  std::vector<FaceSource> faces;
  for (const std::string& path : paths) {
    faces.emplace_back();
    faces.back().path = path;
    faces.back().path_first = true;
  }
  return faces;
}

FaceFile find_face_file(const FaceSource& source) {
  if (source.path_first && is_file(source.path)) return {source.path, source.index};
  FaceFile found = through_fontconfig(source);
  if (found.path.empty() && !source.path_first && is_file(source.path)) {
    found = {source.path, source.index};
  }
  return found;
}

}  // namespace tax_invoice
