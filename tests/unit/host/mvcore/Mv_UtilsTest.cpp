// Legal connection identifiers.
#include <Mv_Utils.h>

#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtCore/QStringList>

#include <gtest/gtest.h>

namespace {

using Mv_Utils::Mv_MakeLegalConnectionIdentifier;

// Checks the encoding of free text as a connection identifier, first against exact results and
// then for legal characters and the absence of collisions.
TEST(MvUtils, LegalIdentifierTable) {
    struct Case {
        QString text;
        QString identifier;
    };
    // Letters and digits stay, an underscore is doubled, and another character becomes an
    // underscore and the four hex digits of each UTF-16 unit: a space gives _0020, and a character
    // beyond 16 bits gives its two surrogates.
    const Case cases[] = {
        {"ShotList", "ShotList"},
        {"Shot42", "Shot42"},
        {"a b", "a_0020b"},
        {"a.b", "a_002Eb"},
        {"a_b", "a__b"},
        {"", "_"},
        {"\xC3\xA9t\xC3\xA9", "_00E9t_00E9"},
        {"/show/seq 1", "_002Fshow_002Fseq_00201"},
        {QString::fromUtf8("\xF0\x9F\x98\x80"), "_D83D_DE00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Mv_MakeLegalConnectionIdentifier(c.text), c.identifier) << qPrintable(c.text);
}

TEST(MvUtils, IdentifiersAreLegalAndDistinct) {
    // Doubling keeps the text a_0020b, which becomes a__0020b, apart from "a b", which becomes
    // a_0020b.
    const QStringList texts{"",     "_",    "__",       "a b", "a_b",    "a.b",    "a_0020b",
                            "a__b", "a..b", ".Loading", "1",   "Item 1", "Item_1", "Item.1",
                            "x\ty", "x\ny", "_002E",    ".",   "..",     "a:b",    "a-b"};
    const QRegularExpression legal("^[A-Za-z0-9_]+$");
    QSet<QString> seen;
    for (const QString& text : texts) {
        const QString identifier = Mv_MakeLegalConnectionIdentifier(text);
        EXPECT_FALSE(identifier.contains('.')) << qPrintable(text);
        EXPECT_TRUE(legal.match(identifier).hasMatch()) << qPrintable(identifier);
        EXPECT_FALSE(seen.contains(identifier)) << "collision for " << qPrintable(text);
        seen.insert(identifier);
    }
}

} // namespace
