/*
 * Turns the argument list into a StartArguments value and holds the usage, help and version texts.
 * The parser reads all of the arguments first; then the answers are tried in a fixed order: help,
 * version, parse errors, too many files, and last the spacing values. The first one that applies
 * returns at once, so only the path to the end yields a complete request. Nothing here prints or
 * opens a file.
 */
#include "app/startup/start_arguments.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <tuple>

#include "core/version.h"

namespace velmora {
namespace {

// Resolves against the current folder without asking whether the file exists, so a mistyped path
// still reaches the request.
QString FullPath(const QString& path) {
  return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

// Starts from a fresh result, so a request that was partly filled before the problem turned up is
// dropped.
StartArguments Bad(const QString& problem) {
  StartArguments result;
  result.kind = StartArguments::Kind::kBad;
  result.problem = problem;
  return result;
}

}  // namespace

StartArguments ReadStartArguments(const QStringList& args) {
  QCommandLineParser parser;
  const QCommandLineOption h(QStringLiteral("h"), QString(), QStringLiteral("TEXT"));
  const QCommandLineOption v(QStringLiteral("v"), QString(), QStringLiteral("TEXT"));
  const QCommandLineOption offset(QStringLiteral("offset"), QString(), QStringLiteral("X,Y"));
  const QCommandLineOption gap(QStringLiteral("gap"), QString(), QStringLiteral("X,Y"));
  const QCommandLineOption help(QStringLiteral("help"));
  const QCommandLineOption version(QStringLiteral("version"));
  parser.addOptions({h, v, offset, gap, help, version});
  // The first entry stands for the program's name.
  const bool parsed = parser.parse(QStringList(QStringLiteral("velmora")) + args);

  StartArguments result;
  // Asked before `parsed` is looked at: parsing goes on past an unknown option, so "--help
  // --bogus" still gives the help.
  if (parser.isSet(help)) {
    result.kind = StartArguments::Kind::kHelp;
    return result;
  }
  if (parser.isSet(version)) {
    result.kind = StartArguments::Kind::kVersion;
    return result;
  }
  if (!parsed) return Bad(parser.errorText());
  const QStringList files = parser.positionalArguments();
  // files[2] is the first argument beyond SHEET and SCENARIO, so of "a b c d" the message names
  // "c".
  if (files.size() > 2) return Bad(QStringLiteral("unexpected argument %1").arg(files[2]));
  // The text is passed on unchecked; an option that was not given leaves its optional without a
  // value.
  if (parser.isSet(h)) result.request.count_h_text = parser.value(h);
  if (parser.isSet(v)) result.request.count_v_text = parser.value(v);
  // The range of the values is the grid's to judge, as for velmora-export.
  for (const auto& [option, x, y] :
       {std::tuple{&offset, &result.request.spacing.offset_x, &result.request.spacing.offset_y},
        std::tuple{&gap, &result.request.spacing.gap_x, &result.request.spacing.gap_y}}) {
    // Each tuple pairs an option with the two fields it fills, so one loop body serves both; an
    // option not given leaves its fields at 0.
    if (!parser.isSet(*option)) continue;
    const std::optional<PixelPair> pair = ReadPixelPair(parser.value(*option).toStdString());
    if (!pair) {
      return Bad(QStringLiteral("--%1 takes X,Y (two whole numbers of pixels, such as 2,2)")
                     .arg(option->names().front()));
    }
    *x = pair->x;
    *y = pair->y;
  }
  // Position alone decides: the first file is the sheet, whatever its type, so a scenario cannot
  // be given without one.
  if (files.size() > 0) result.request.sheet = FullPath(files[0]);
  if (files.size() > 1) result.request.scenario = FullPath(files[1]);
  return result;
}

QString StartUsageLine() {
  return QStringLiteral("usage: velmora [--h TEXT] [--v TEXT] [SHEET [SCENARIO]]");
}

QString StartHelpText() {
  return StartUsageLine() + QStringLiteral(R"(

Opens the window of Velmora Support Tool. SHEET, a PNG sprite sheet, opens as
File > Open does, and SCENARIO as File > Open Scenario does; a file that cannot
be opened is reported in the window, which opens all the same.

  --h TEXT    cells across the sheet, put into the H edit (default 1)
  --v TEXT    cells down the sheet, put into the V edit (default 1)
  --offset X,Y  pixels before the first cell, from the left and the top (0,0)
  --gap X,Y   pixels between neighbouring cells across and down (0,0)
  --help      show this text
  --version   show the version
)");
}

QString StartVersionText() {
  return QStringLiteral("velmora %1\n").arg(QString::fromLatin1(kVersion));
}

}  // namespace velmora
