#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tax_invoice {

// One face an invoice may be set in: the family fontconfig knows it by, the
// file Debian installs it as, and the scripts it sets before any other face.
struct FaceSource {
  std::string family;  // empty: only `path` is tried
  std::string path;
  unsigned index = 0;  // the face's place in a font collection
  // HarfBuzz's script tags (ISO 15924) of the text this face is chosen for.
  std::vector<std::uint32_t> scripts;
  // Faces nearly every invoice needs are read from their Debian path when
  // it is there, without asking fontconfig: setting fontconfig up costs a
  // run more than rendering its page.
  bool path_first = false;
};

// The faces of every script India writes, in the order their text falls
// back through them: Noto Sans (Latin and everything common to scripts),
// Noto Sans Devanagari, DejaVu Sans for what neither has, then Noto Sans
// for each script of the Eighth Schedule's languages, Noto Naskh Arabic for
// Urdu, Kashmiri and Sindhi, and Noto Sans CJK SC for Chinese, Japanese
// and Korean where it is installed.
std::vector<FaceSource> invoice_faces();

// The faces of `paths`, each tried in turn for any text, read from those
// files alone.
std::vector<FaceSource> faces_at(const std::vector<std::string>& paths);

// Where `source` is installed: fontconfig's file for its family, or its
// Debian path (in the other order when `path_first`), with the face's index
// in the file; an empty path if neither is there.
struct FaceFile {
  std::string path;
  unsigned index = 0;
};
FaceFile find_face_file(const FaceSource& source);

}  // namespace tax_invoice
