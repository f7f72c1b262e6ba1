// `cmake --install` of this build into a fresh prefix: every file where a
// desktop, a shell and the package look for it, and each file's content as
// those readers expect it.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/startup/app_id.h"  // the name the window gives its desktop entry
#include "imaging/tpng_object.h"
#include "tests/support/temp_dir.h"

#ifdef VELMORA_WITH_WINDOW
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include "app/startup/app_icon.h"
#endif

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testing::ReadText;
using testing::TempDir;

// status stays -1 when the command could not be started or its shell was ended by a signal, so a
// check for 0 fails in those cases too.
struct Output {
  int status = -1;
  std::string text;  // standard output and standard error together
};

// Runs a shell command line and waits for it.
Output Shell(const std::string& command) {
  Output output;
  // The redirection is appended to the end of the line, so it acts on the last command or group
  // there; redirections written earlier in the line take effect first.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((command + " 2>&1").c_str(), "r"), pclose);
  if (!pipe) return output;
  std::array<char, 4096> buffer;
  std::size_t n;
  // The output is read to its end before the wait, because a child that has filled the pipe would
  // block and never finish.
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0) {
    output.text.append(buffer.data(), n);
  }
  // release() takes the stream from the pointer, whose deleter would otherwise close it a second
  // time; closing it by hand is what gives the wait status.
  const int status = pclose(pipe.release());
  output.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return output;
}

// Single quotes keep spaces and dollar signs in a path literal for the shell. The path itself must
// hold no single quote, which would end the quoting.
std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// The shell's own lookup answers through its exit status. Errors go to /dev/null as well, since
// Shell's redirection comes after this one.
bool OnPath(const std::string& program) {
  return Shell("command -v " + program + " >/dev/null").status == 0;
}

// A file that cannot be opened gives an empty text, so a caller's comparison fails with a readable
// message.
std::string Gunzip(const std::string& path) {
  std::string text;
  gzFile file = gzopen(path.c_str(), "rb");
  if (file == nullptr) return text;
  char buffer[4096];
  int n;
  while ((n = gzread(file, buffer, sizeof buffer)) > 0) text.append(buffer, n);
  gzclose(file);
  return text;
}

// Without a newline find gives npos, and substr then returns the whole text.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// GoogleTest makes a new fixture object for each test, so each one runs the install again into a
// prefix of its own and cannot see what another test did.
class InstallTree : public ::testing::Test {
 protected:
  void SetUp() override {
    const Output install = Shell(std::string(Quoted(VELMORA_CMAKE_COMMAND)) + " --install " +
                                 Quoted(VELMORA_BUILD_DIR) + " --prefix " + Quoted(prefix_.path()));
    // A fatal failure in SetUp keeps the test body from running on a half-installed tree; the
    // message is what cmake printed.
    ASSERT_EQ(install.status, 0) << install.text;
  }

  std::string Installed(const std::string& relative) const { return prefix_.File(relative); }

  TempDir prefix_;
};

TEST_F(InstallTree, FilesWhereTheyAreLookedFor) {
  std::vector<std::string> expected = {
      "bin/velmora-export",
      "share/man/man1/velmora-export.1.gz",
      "share/bash-completion/completions/velmora-export",
      "share/doc/velmora/copyright",
      "share/doc/velmora/changelog.gz",
  };
#ifdef VELMORA_WITH_WINDOW
  // The desktop entry, the metainfo and the icons are all named after kAppId, so a change of that
  // name has to reach the install rules as well.
  for (const std::string& name : std::vector<std::string>{
           "bin/velmora", "share/man/man1/velmora.1.gz",
           "share/applications/" + std::string(kAppId) + ".desktop",
           "share/metainfo/" + std::string(kAppId) + ".metainfo.xml",
           "share/icons/hicolor/scalable/apps/" + std::string(kAppId) + ".svg"}) {
    expected.push_back(name);
  }
  // A size of 48 would give share/icons/hicolor/48x48/apps/, then kAppId and .png.
  for (const int size : kIconSizes) {
    expected.push_back("share/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) +
                       "/apps/" + kAppId + ".png");
  }
#endif
  std::vector<std::string> installed;
  // The whole prefix is walked, so a file installed by mistake fails the test just as a missing
  // one does.
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(prefix_.path())) {
    if (entry.is_regular_file()) {
      installed.push_back(fs::relative(entry.path(), prefix_.path()).string());
    }
  }
  // Directory iteration has no defined order, so both lists are sorted before they are compared.
  std::sort(expected.begin(), expected.end());
  std::sort(installed.begin(), installed.end());
  EXPECT_EQ(installed, expected);

  const fs::perms exec = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
  // The mask must come back whole: mode 0744 would leave only the owner's bit and fail.
  EXPECT_EQ(fs::status(Installed("bin/velmora-export")).permissions() & exec, exec);
}

TEST_F(InstallTree, InstalledExportPrintsItsVersionAndExports) {
  const std::string program = Quoted(Installed("bin/velmora-export"));
  const Output version = Shell(program + " --version");
  EXPECT_EQ(version.status, 0);
  // The text includes standard error, so a stray warning beside the version line fails this too.
  EXPECT_EQ(version.text, std::string("velmora-export ") + VELMORA_PROJECT_VERSION + "\n");

  // The export writes to a folder of its own, so the listing below holds nothing from the install.
  TempDir out;
  const std::string examples = VELMORA_EXAMPLES_DIR;
  const Output run =
      Shell(program + " --h 4 --v 2 --atlas json " + Quoted(examples + "/dancer.png") + " " +
            Quoted(examples + "/dancer-scenario.txt") + " " + Quoted(out.path()));
  EXPECT_EQ(run.status, 0) << run.text;
  EXPECT_EQ(run.text, "Done.\n");
  EXPECT_EQ(testing::ListFolder(out.path()),
            (std::vector<std::string>{"dance.json", "dance.png", "dance.txt"}));
}

TEST_F(InstallTree, ManualPagesCarryTheVersionAndRender) {
  std::vector<std::string> pages = {"velmora-export"};
#ifdef VELMORA_WITH_WINDOW
  pages.push_back("velmora");
#endif
  // Looked up once: the version check runs on every machine, the formatting only where man exists.
  const bool have_man = OnPath("man");
  for (const std::string& page : pages) {
    const std::string path = Installed("share/man/man1/" + page + ".1.gz");
    const std::string source = Gunzip(path);
    // The search text starts at the opening quote of the title line's version field and leaves out
    // the closing one, as in "velmora-export 1.2 without its end.
    EXPECT_NE(FirstLine(source).find(std::string("\"") + page + " " + VELMORA_PROJECT_VERSION),
              std::string::npos)
        << FirstLine(source);
    if (!have_man) continue;
    // What lintian runs: warnings from the formatter go to standard error.
    const Output warnings =
        Shell("{ LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z " +
              Quoted(path) + " 2>&1 >/dev/null; }");
    EXPECT_EQ(warnings.status, 0);
    // Inside the braces standard error joins the pipe before standard output is sent to /dev/null,
    // so this text holds the warnings and not the formatted page.
    EXPECT_EQ(warnings.text, "") << page;
  }
  // The skip stands after the loop, so every page has had its version checked by then.
  if (!have_man) GTEST_SKIP() << "man is not installed: the pages were not formatted";
}

TEST_F(InstallTree, ReleaseNotesNameThisVersion) {
  EXPECT_EQ(FirstLine(Gunzip(Installed("share/doc/velmora/changelog.gz"))),
            std::string("velmora (") + VELMORA_PROJECT_VERSION + ") unstable; urgency=medium");
  // rfind with position 0 can match only at the start, which makes this a test for a prefix.
  EXPECT_EQ(ReadText(Installed("share/doc/velmora/copyright")).rfind("Format: ", 0), 0u);
#ifdef VELMORA_WITH_WINDOW
  const std::string metainfo =
      ReadText(Installed("share/metainfo/" + std::string(kAppId) + ".metainfo.xml"));
  // The space after the name keeps the enclosing <releases> element from matching.
  const std::size_t first_release = metainfo.find("<release ");
  ASSERT_NE(first_release, std::string::npos);
  // Only the first release's opening tag is searched, so this version listed further down, under
  // an older entry, does not count.
  const std::string newest =
      metainfo.substr(first_release, metainfo.find('>', first_release) - first_release);
  EXPECT_NE(newest.find(std::string("version=\"") + VELMORA_PROJECT_VERSION + "\""),
            std::string::npos)
      << newest;
#endif
}

#ifdef VELMORA_WITH_WINDOW

// The [Desktop Entry] group's keys.
std::map<std::string, std::string> DesktopEntry(const std::string& path) {
  // Keys of other groups, and lines before the first group header, are left out. A key given twice
  // keeps its last value.
  std::map<std::string, std::string> keys;
  std::istringstream lines(ReadText(path));
  std::string line, group;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      group = line;
    } else if (group == "[Desktop Entry]" && line.find('=') != std::string::npos) {
      // The split is at the first equals sign, so a value may hold more of them: A=b=c gives the
      // key A with b=c.
      keys[line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
    }
  }
  return keys;
}

TEST_F(InstallTree, DesktopEntryStartsTheProgramOnAPngFile) {
  const std::string path = Installed("share/applications/" + std::string(kAppId) + ".desktop");
  // Not const, because operator[] adds an empty string for a missing key; the comparison then
  // fails instead of throwing.
  std::map<std::string, std::string> entry = DesktopEntry(path);
  EXPECT_EQ(entry["Type"], "Application");
  EXPECT_EQ(entry["Name"], "Velmora Support Tool");
  EXPECT_EQ(entry["Exec"], "velmora %f");
  EXPECT_EQ(entry["Icon"], kAppId);
  EXPECT_EQ(entry["MimeType"], "image/png;");
  EXPECT_EQ(entry["Categories"].rfind("Graphics;", 0), 0u) << entry["Categories"];
  EXPECT_EQ(entry["Terminal"], "false");
  // The command up to its first space must be an installed program: "velmora %f" leads to
  // bin/velmora.
  EXPECT_TRUE(fs::exists(Installed("bin/" + entry["Exec"].substr(0, entry["Exec"].find(' ')))));

  // The checks above need no tools and have already run when the test is skipped here.
  if (!OnPath("desktop-file-validate") || !OnPath("appstreamcli")) {
    GTEST_SKIP() << "desktop-file-validate or appstreamcli is not installed: the entry and the "
                    "metainfo were not validated";
  }
  const Output desktop = Shell("desktop-file-validate " + Quoted(path));
  EXPECT_EQ(desktop.status, 0) << desktop.text;
  // The validator can print warnings and still exit with 0, so the output has to be empty as well.
  EXPECT_EQ(desktop.text, "");
  const Output metainfo =
      Shell("appstreamcli validate --no-net " +
            Quoted(Installed("share/metainfo/" + std::string(kAppId) + ".metainfo.xml")));
  EXPECT_EQ(metainfo.status, 0) << metainfo.text;
}

// The icon as the window draws it, unpremultiplied as a PNG stores it.
QImage WindowIcon(int size) {
  return DrawAppIconImage(size).convertToFormat(QImage::Format_ARGB32);
}

// Decodes with the project's own TPNGObject and copies into the format WindowIcon returns, since
// QImage's comparison also takes the format into account.
QImage DecodedPng(const std::string& path) {
  TPNGObject png;
  png.LoadPngFile(path);
  QImage image(png.PictureWidth(), png.PictureHeight(), QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    const std::uint8_t* c = png.ColourRow(y);
    // The row pointer is null for a picture without alpha, whose pixels then count as opaque.
    // Colour rows hold blue, green, red, hence the falling indices below.
    const std::uint8_t* a = png.AlphaRow(y);
    for (int x = 0; x < image.width(); ++x) {
      image.setPixel(x, y, qRgba(c[3 * x + 2], c[3 * x + 1], c[3 * x], a ? a[x] : 255));
    }
  }
  return image;
}

TEST_F(InstallTree, IconsAreTheWindowsPictureAtEverySize) {
  for (const int size : kIconSizes) {
    const std::string name = std::to_string(size) + "x" + std::to_string(size);
    const QImage png =
        DecodedPng(Installed("share/icons/hicolor/" + name + "/apps/" + kAppId + ".png"));
    EXPECT_EQ(png, WindowIcon(size)) << name;  // pixel for pixel; the 32 px one is the window's
  }

  // The scalable icon is the same drawing: rendered at 256 px it differs from
  // the painted picture only by antialiasing along the edges.
  QSvgRenderer svg(QString::fromStdString(
      Installed("share/icons/hicolor/scalable/apps/" + std::string(kAppId) + ".svg")));
  // An invalid file would draw nothing, so the pixel comparison would say little about the cause.
  ASSERT_TRUE(svg.isValid());
  QImage rendered(256, 256, QImage::Format_ARGB32_Premultiplied);
  // A new QImage has uninitialised pixels, and the drawing need not cover them all.
  rendered.fill(Qt::transparent);
  {
    // The inner block ends the painter before the image it draws on is converted and replaced.
    QPainter p(&rendered);
    svg.render(&p);
  }
  // Both pictures must be unpremultiplied, or the colours of half-transparent edge pixels would
  // not be comparable.
  rendered = rendered.convertToFormat(QImage::Format_ARGB32);
  const QImage painted = WindowIcon(256);
  long long differing = 0;
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      const QRgb a = rendered.pixel(x, y), b = painted.pixel(x, y);
      // The largest difference among the four channels decides: 8 levels still pass, 9 count.
      const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                              std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
      if (d > 8) ++differing;
    }
  }
  // The integer division gives 655, so at most 654 of the 65536 pixels may differ.
  EXPECT_LT(differing, 256 * 256 / 100) << "pixels that differ by more than 8 levels";
}

#endif  // VELMORA_WITH_WINDOW

}  // namespace
}  // namespace velmora
