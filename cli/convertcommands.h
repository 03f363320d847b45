#pragma once

#include "cli/commandline.h"

#include <optional>
#include <vector>

namespace tavik {

struct ConvertSettings;

// tavikctl convert PICTURE -o OUT.bmp --depth 1|2|4|8 [--palette FILE.hex]
// [--fit WxH | --fill WxH | --stretch WxH] [--dither [none|diffuse|ordered]]: writes the picture
// as a bitmap the module can take and prints the attribute line the main window would show for it
// (on standard error when OUT is standard output).
CommandRow convertCommand();

// --depth: 1, 2, 4 or 8 bits per pixel; required, or else 4 when not given.
OptionRow depthOption(bool required);

// The options that say how a picture is converted, which convert and put share: --palette, the
// size modes --fit, --fill and --stretch (one of them), and --dither.
std::vector<OptionRow> conversionOptions();

// The settings --depth and those options give. A size option sets its mode and target; without
// one the picture keeps its size (SizeMode::AsItIs). --palette at a depth other than 4, or a
// register file that is refused, is refused on standard error with command heading the message,
// and gives nothing.
std::optional<ConvertSettings> conversionSettings(const char *command, const CommandLine &line);

} // namespace tavik
