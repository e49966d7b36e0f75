// The value connections the toolkit reads: joined by name in the blank environment, read by a
// synchronous get. Internal to the library.
#pragma once

#include "Mv_ConnectionToModel.h"
#include "Mvt_SimpleValue.h"

#include <QString>

#include <string>

namespace Vel_Toolkit {
namespace Detail {

using BoolConnection = Mv_ConnectionToModel<Mvt_SimpleValue<bool>>;
using TextConnection = Mv_ConnectionToModel<Mvt_SimpleValue<QString>>;

// Joins `listener` to the model published under `name`; an empty name makes neither call.
void connectByName(Mv_ListenerBase& listener, const QString& name);

// The value of a connected boolean model; false when no model answers.
bool readBool(BoolConnection& connection);

// The name published under "AutomationTaskName"; empty when nothing is published.
QString automationTaskName();

// The narrow text a task name is looked up by: UTF-8, the one conversion every look-up uses,
// so that a name outside Latin-1 is found as it was given.
std::string taskNameBytes(const QString& name);

} // namespace Detail
} // namespace Vel_Toolkit
