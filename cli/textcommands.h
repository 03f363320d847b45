#pragma once

#include "cli/commandline.h"

namespace tavik {

// The character-mode commands, each sending the frame of the character window's button of the
// same purpose. Values outside their ranges, and a text with a character outside code page 1252,
// are refused before anything goes out on the line, the search included.

// tavikctl text TEXT | text -: "Send Text" with TEXT, or with standard input read as UTF-8.
CommandRow textCommand();

// tavikctl charset: "Display Character Set", the codes 30..255.
CommandRow charsetCommand();

// tavikctl clear: "Clear Display".
CommandRow clearCommand();

// tavikctl attr [--size 0|1] [--fg N] [--bg N]: "Set Attribute". Defaults are the character
// window's opening state: size 0 (8x8), foreground 15, background 0.
CommandRow attrCommand();

// tavikctl pos X Y: "Set X/Y Position", column 0..80 and row 0..60.
CommandRow posCommand();

} // namespace tavik
