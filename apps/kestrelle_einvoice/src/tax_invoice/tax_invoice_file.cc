#include "tax_invoice/tax_invoice_file.h"

#include <cstddef>
#include <string>
#include <utility>

#include "pdf/number.h"
#include "pdf/writer.h"
#include "tax_invoice/deflate.h"
#include "tax_invoice/font_objects.h"

namespace tax_invoice {

namespace {

// A page size takes thousandths of a point: A4 is 595.276 points wide.
constexpr int kMediaBoxDecimals = 3;

}  // namespace

std::vector<std::uint8_t> write_tax_invoice_file(const PageCanvas& canvas, const Fonts& fonts) {
  // Objects: 1 catalog, 2 page tree, the objects of each font used, then a
  // page and its content for each page.
  const std::vector<FaceUse>& uses = canvas.uses();
  const std::vector<std::string>& pages = canvas.pages();
  std::vector<std::size_t> used_faces;
  for (std::size_t f = 0; f < uses.size(); ++f) {
    if (!uses[f].glyphs.empty()) used_faces.push_back(f);
  }
  const std::size_t first_page = 3 + kObjectsPerFont * used_faces.size();
  const std::size_t object_count = first_page - 1 + 2 * pages.size();
  pdf::Writer pdf(pdf::Spacing::kCompact, object_count, 4096 + 8192 * pages.size());
  pdf.header("1.7");

  pdf::write_catalog(pdf, 1, 2);

  pdf.begin_object(2);
  pdf.open_dictionary();
  pdf.entry("Type", pdf::Name{"Pages"});
  pdf.entry("Count", static_cast<long long>(pages.size()));
  pdf.name("Kids");
  pdf.open_array();
  for (std::size_t i = 0; i < pages.size(); ++i) pdf.reference(first_page + 2 * i);
  pdf.close_array();
  pdf.close_dictionary();
  pdf.end_object();

  for (std::size_t k = 0; k < used_faces.size(); ++k) {
    write_font_objects(pdf, 3 + kObjectsPerFont * k, *fonts.face(used_faces[k]),
                       uses[used_faces[k]]);
  }

  // Every page names every font the document uses, by the face's place in
  // the fonts, so that a run's font reads the same on every page.
  std::vector<std::string> font_names;
  for (const std::size_t face : used_faces) {
    std::string name = "F";
    pdf::append_integer(name, static_cast<long long>(face));
    font_names.push_back(std::move(name));
  }
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const std::size_t object = first_page + 2 * i;
    pdf.begin_object(object);
    pdf.open_dictionary();
    pdf.entry("Type", pdf::Name{"Page"});
    pdf.entry("Parent", pdf::Ref{2});
    pdf.name("MediaBox");
    pdf.open_array();
    pdf.integer(0);
    pdf.integer(0);
    pdf.real(kPageWidth, kMediaBoxDecimals);
    pdf.real(kPageHeight, kMediaBoxDecimals);
    pdf.close_array();
    pdf.entry("Contents", pdf::Ref{object + 1});
    pdf.name("Resources");
    pdf.open_dictionary();
    pdf.name("Font");
    pdf.open_dictionary();
    for (std::size_t k = 0; k < used_faces.size(); ++k) {
      pdf.entry(font_names[k], pdf::Ref{3 + kObjectsPerFont * k});
    }
    pdf.close_dictionary();
    pdf.close_dictionary();
    pdf.close_dictionary();
    pdf.end_object();

    pdf.begin_object(object + 1);
    pdf.open_dictionary();
    write_stream(pdf, pages[i], deflate_if_smaller(pages[i]));
    pdf.end_object();
  }
  return pdf.finish(1);
}

}  // namespace tax_invoice
