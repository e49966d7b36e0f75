// A stand-in for the application's side of the display when input goes to the recording
// backend: moves put Qt's cursor there, a left click opens the popup of a menu title or sub-menu
// item or triggers a plain menu item, a right click asks for the context menu, an Escape press
// closes the active popup. Menu walks then end as they do on a real display.
#pragma once

#include <Vel_InputRecords.h>

// Plays one record on the application; usable as the recording backend's observer.
void vel_playOnMenuStandIn(const Vel_Platform::INPUT& record, bool accepted);

// Closes every open popup, innermost first.
void vel_closeAllPopups();
