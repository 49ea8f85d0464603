// Vector pictures as the files vtxtool writes: SVG as the shared writer
// makes it (gzipped for .svgz), and PDF, the same shapes drawn by cairo on a
// PDF surface.
#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <zlib.h>

#include <cctype>
#include <cstring>

#include "vtxtool.h"

namespace vtx::tool {

namespace {

bool EndsWith(const std::string& name, const char* end) {
  const size_t n = std::strlen(end);
  if (name.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(name[name.size() - n + i])) != end[i]) return false;
  return true;
}

std::string Gzip(const std::string& bytes) {
  z_stream z{};
  // 15 bits of window and 16 more: a gzip wrapper, as .svgz readers expect.
  if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK)
    throw Failure{STATUS_BAD_INPUT, "vtxtool: cannot compress"};
  std::string out(deflateBound(&z, bytes.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int status = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  if (status != Z_STREAM_END) throw Failure{STATUS_BAD_INPUT, "vtxtool: cannot compress"};
  return out;
}

void SetColour(cairo_t* cr, uint32_t rgb) {
  cairo_set_source_rgb(cr, ((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0);
}

void Draw(cairo_t* cr, const VectorPicture& picture) {
  SetColour(cr, picture.background);
  cairo_rectangle(cr, 0, 0, picture.width, picture.height);
  cairo_fill(cr);
  for (const VectorShape& shape : picture.shapes) {
    cairo_new_path(cr);
    for (const auto& points : shape.subpaths) {
      if (points.empty()) continue;
      cairo_move_to(cr, points[0].x / 2.0, points[0].y / 2.0);
      for (size_t i = 1; i < points.size(); ++i) cairo_line_to(cr, points[i].x / 2.0, points[i].y / 2.0);
      if (!shape.stroke) cairo_close_path(cr);
    }
    SetColour(cr, shape.colour);
    if (shape.stroke) {
      cairo_set_line_width(cr, 1);
      cairo_set_line_cap(cr, SquareEnds(shape) ? CAIRO_LINE_CAP_SQUARE : CAIRO_LINE_CAP_BUTT);
      const double on = SquareEnds(shape) ? shape.dashOn - 1 : shape.dashOn;
      const double dashes[2] = {on, shape.dashOn + shape.dashOff - on};
      cairo_set_dash(cr, dashes, shape.dashOn > 0 ? 2 : 0, 0);
      cairo_stroke(cr);
    } else {
      cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
      cairo_fill(cr);
    }
  }
  // Every pixel beside a change of colour once more, one rectangle at a
  // time: poppler fills other outlines a little past their right and bottom
  // edges, lone rectangles exactly.
  for (const VectorRect& r : picture.edgePixels) {
    SetColour(cr, r.colour);
    cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    cairo_fill(cr);
  }
  cairo_select_font_face(cr, VECTOR_FONT_FAMILY, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, VECTOR_FONT_SIZE);
  for (const VectorText& text : picture.texts) {
    double x = text.x;
    if (text.alignEnd) {
      cairo_text_extents_t extents;
      cairo_text_extents(cr, ValidUtf8(text.utf8).c_str(), &extents);
      x -= extents.x_advance;
    }
    SetColour(cr, text.colour);
    cairo_move_to(cr, x, text.y);
    cairo_show_text(cr, ValidUtf8(text.utf8).c_str());
  }
}

std::string Pdf(const VectorPicture& picture, int scale) {
  std::string bytes;
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(
      [](void* closure, const unsigned char* data, unsigned int length) {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
      },
      &bytes, picture.width * scale, picture.height * scale);
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, ValidUtf8(picture.title).c_str());
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "vtxtool (Voltarix) " VOLTARIX_VERSION);
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, scale, scale);
  Draw(cr, picture);
  cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  // cairo and fontconfig keep their fonts for the life of the process; the
  // tool makes one PDF a run, so they let them go now (and a leak checker
  // finds nothing left). They start again by themselves if asked.
  cairo_debug_reset_static_data();
  FcFini();
  if (status != CAIRO_STATUS_SUCCESS)
    throw Failure{STATUS_BAD_INPUT, std::string("vtxtool: cannot make the PDF: ") + cairo_status_to_string(status)};
  return bytes;
}

}  // namespace

PictureFormat PictureFormatOf(const std::string& path) {
  if (EndsWith(path, ".svg")) return PictureFormat::SVG;
  if (EndsWith(path, ".svgz")) return PictureFormat::SVGZ;
  if (EndsWith(path, ".pdf")) return PictureFormat::PDF;
  return PictureFormat::PNG;
}

std::string VectorFile(const VectorPicture& picture, PictureFormat format, int scale) {
  switch (format) {
    case PictureFormat::SVG: return SvgDocument(picture, scale);
    case PictureFormat::SVGZ: return Gzip(SvgDocument(picture, scale));
    case PictureFormat::PDF: return Pdf(picture, scale);
    case PictureFormat::PNG: break;
  }
  return {};
}

}  // namespace vtx::tool
