// Legal connection identifiers.
#include "Mv_Utils.h"

namespace {

// Turns any text into an identifier of ASCII letters, digits and underscores, with different texts
// giving different identifiers: "a b" becomes "a_0020b" and "a_b" becomes "a__b".
bool isKeptAsIs(QChar c) {
    const ushort code = c.unicode();
    return (code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z') ||
           (code >= '0' && code <= '9');
}

} // namespace

QString Mv_Utils::Mv_MakeLegalConnectionIdentifier(const QString& text) {
    // An empty text gives a single underscore, which no other text yields.
    if (text.isEmpty())
        return QStringLiteral("_");
    QString identifier;
    identifier.reserve(text.size());
    for (QChar c : text) {
        if (isKeptAsIs(c))
            identifier.append(c);
        else if (c == QLatin1Char('_'))
            identifier.append(QLatin1String("__"));
        else
            identifier.append(QLatin1Char('_') +
                              QString::number(c.unicode(), 16).rightJustified(4, '0').toUpper());
    }
    return identifier;
}
