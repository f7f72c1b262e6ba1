// render_icons OUTDIR: renders the program's icon into the hicolor theme
// layout under OUTDIR, from the same drawing the window shows: a PNG at each
// installed size (written by our own encoder) and a scalable SVG.
#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QSvgGenerator>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>

#include "app/startup/app_icon.h"
#include "app/startup/app_id.h"
#include "imaging/tpng_object.h"

namespace {

std::filesystem::path AppsFolder(const std::filesystem::path& out, const std::string& size) {
  const std::filesystem::path folder = out / "hicolor" / size / "apps";
  std::filesystem::create_directories(folder);
  return folder;
}

void WritePng(const QImage& picture, const std::string& path) {
  const QImage image = picture.convertToFormat(QImage::Format_ARGB32);  // not premultiplied
  velmora::TPNGObject png;
  png.MakeBlank(6, 8, image.width(), image.height());
  for (int y = 0; y < image.height(); ++y) {
    std::uint8_t* colour = png.ColourRow(y);  // B, G, R
    std::uint8_t* alpha = png.AlphaRow(y);
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      colour[3 * x] = static_cast<std::uint8_t>(qBlue(p));
      colour[3 * x + 1] = static_cast<std::uint8_t>(qGreen(p));
      colour[3 * x + 2] = static_cast<std::uint8_t>(qRed(p));
      alpha[x] = static_cast<std::uint8_t>(qAlpha(p));
    }
  }
  png.SetCompressionLevel(9);
  png.SavePngFile(path);
}

void WriteSvg(const std::string& path) {
  const int size = velmora::kWindowIconSize;
  QSvgGenerator svg;
  svg.setFileName(QString::fromStdString(path));
  svg.setSize(QSize(size, size));
  svg.setViewBox(QRect(0, 0, size, size));
  svg.setResolution(96);  // a nominal size of 32 CSS pixels
  svg.setTitle("Velmora Support Tool");
  svg.setDescription("A dancing figure on a strip of film");
  QPainter p(&svg);
  // The drawing holds no text, but every group states a font: a valid one.
  QFont font(QStringLiteral("sans-serif"));
  font.setPixelSize(8);
  p.setFont(font);
  velmora::PaintAppIcon(p, size);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: render_icons OUTDIR\n";
    return 2;
  }
  try {
    const std::filesystem::path out = argv[1];
    for (const int size : velmora::kIconSizes) {
      const std::string name = std::to_string(size) + "x" + std::to_string(size);
      WritePng(velmora::DrawAppIconImage(size),
               (AppsFolder(out, name) / (std::string(velmora::kAppId) + ".png")).string());
    }
    WriteSvg((AppsFolder(out, "scalable") / (std::string(velmora::kAppId) + ".svg")).string());
  } catch (const std::exception& error) {
    std::cerr << "render_icons: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
