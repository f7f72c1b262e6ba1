#pragma once
// The window program's command line:
//   velmora [--h TEXT] [--v TEXT] [SHEET [SCENARIO]]
//   velmora --help | --version
// so that a desktop file can pass a sheet and a user can start from a shell
// ready to work.
#include <QString>
#include <QStringList>
#include <optional>

#include "core/cell_grid.h"

namespace velmora {

struct StartRequest {
  std::optional<QString> count_h_text;  // for EditCountH, when given
  std::optional<QString> count_v_text;  // for EditCountV, when given
  QString sheet;                        // full path, or empty for none
  QString scenario;                     // full path, or empty for none
  CellSpacing spacing{};                // --offset X,Y and --gap X,Y, 0 unless given
};

struct StartArguments {
  enum class Kind { kStart, kHelp, kVersion, kBad };
  Kind kind = Kind::kStart;
  StartRequest request;  // kStart only
  QString problem;       // kBad only: what is wrong, for the line after the usage
};

// `args` without the program's name. Options may stand anywhere and take
// "--h TEXT" or "--h=TEXT"; the last one given wins; "--" ends them. --help
// and --version win over everything else. Relative paths are taken from the
// current folder.
StartArguments ReadStartArguments(const QStringList& args);

QString StartUsageLine();
// The whole --help text, ending in a line break.
QString StartHelpText();
// The --version text, ending in a line break.
QString StartVersionText();

}  // namespace velmora
