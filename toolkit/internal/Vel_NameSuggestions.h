// "Did you mean": what a name could have said instead of a node that matched nothing, so that a
// failure reason alone lets a tester fix the name.
#pragma once

#include "Vel_ToolkitExport.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace Vel_Toolkit {
namespace Detail {

// Suggestions a reason lists at most; the rest are only counted.
inline constexpr int kMaxNameSuggestions = 5;
// Candidates compared at most: each costs an edit distance, and a holder may have thousands.
inline constexpr int kMaxSuggestionCandidates = 200;
// Objects and items looked at at most while gathering candidates below one holder.
inline constexpr int kMaxSuggestionVisits = 2000;
// Characters of each text an edit distance reads: enough to tell names apart, never quadratic
// in a long text.
inline constexpr int kMaxComparedCharacters = 64;

// What a gathering found: distinct nodes in the order met, and whether it stopped at a bound.
struct NodeCandidates {
    QStringList nodes;
    bool cutShort = false;
};

// The nodes a name could take below `holder`, as a name writes them. Below a menu or menu bar:
// the texts of its actions (their object names when they have no text). Below any other widget:
// the nodes of its top-level items when it is a view, tab bar or combo box, then the object
// names of the widgets below it (Qt's own "qt_" names left out) and the apostrophe-quoted texts
// of the buttons below it that have no object name, breadth-first. Distinct, bounded by
// kMaxSuggestionCandidates and kMaxSuggestionVisits. GUI thread only.
VEL_EXPORT NodeCandidates nodesBelow(const QWidget* holder);

// Levenshtein distance of the case-folded texts, each read to kMaxComparedCharacters.
VEL_EXPORT int nameDistance(const QString& a, const QString& b);

// The end of a miss reason: `; nearest there: "A", "B" (and 2 more)` with up to
// kMaxNameSuggestions of `candidates` nearest to `wanted` (the nearer first, then in the order
// given), or empty when there are none.
VEL_EXPORT QString nearestThere(const QString& wanted, const NodeCandidates& candidates);

// nearestThere over nodesBelow(holder); empty for null.
VEL_EXPORT QString nearestBelow(const QString& wanted, const QWidget* holder);

} // namespace Detail
} // namespace Vel_Toolkit
