// The text file that carries a recorded input scenario from the Linux devices to the Windows
// replay.
//
// Format (ASCII lines, fields separated by single spaces):
//
//   vel-input-records 1                    first line: the format and its version
//   screen <width> <height>                the screen size the mouse records were normalised for
//   step <kind> <argument>...              starts a step: what the scenario asked the devices for
//   key <wVk> <wScan> <dwFlags> <time> <dwExtraInfo>
//                                          one INPUT_KEYBOARD record the devices sent in that step
//   mouse <dx> <dy> <mouseData> <dwFlags> <time> <dwExtraInfo>
//                                          one INPUT_MOUSE record the devices sent in that step
//   end                                    last line: a file without it is incomplete
//
// Record fields are decimal (dx and dy may be negative). Step kinds and their arguments:
//
//   step type <keypad 0|1> <code unit>...  typed a text; its UTF-16 code units, 4 hex digits each
//   step return <extended 0|1>             pressed and released Return (1: the keypad's Enter)
//   step move <x> <y>                      moved the pointer to a screen pixel
//   step walk <x0> <y0> <x1> <y1>          walked the pointer from one pixel to another
//   step click <left|right> <x> <y>        moved to a pixel and clicked a button there
//
// Lines starting with '#' and empty lines are ignored.
#pragma once

#include "Vel_InputRecords.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace Vel_Replay {

struct Vel_RecordedStep {
    std::string kind;
    std::vector<std::string> arguments;
    std::vector<Vel_Platform::INPUT> records;
};

struct Vel_RecordedScenario {
    int screenWidth = 0;
    int screenHeight = 0;
    std::vector<Vel_RecordedStep> steps;
};

void writeScenario(std::ostream& out, const Vel_RecordedScenario& scenario);

// False with a message naming the line when the text is not a complete scenario.
bool readScenario(std::istream& in, Vel_RecordedScenario& scenario, std::string& error);

} // namespace Vel_Replay
