#include "learning/CharacterClasses.h"

#include <gtest/gtest.h>

namespace quillon::CorrectionRules {
namespace {

// Each class at the edges of its blocks: the scalar before, the first, the last and the one after.
TEST(CharacterClasses, EastAsianClassesAtTheirBlockEdges)
{
    struct Case
    {
        char32_t scalar;
        bool cjk;       // isCJKCharacter
        bool han;       // !hasNonHan
        bool cjkScript; // isCJKScriptText
        bool lengthMark;
    };
    const Case cases[] = {
        {0x3004, false, false, false, false}, // 〄
        {0x3005, true, true, true, false},    // 々, the iteration mark
        {0x3006, false, false, false, false}, // 〆
        {0x3040, true, false, false, false},  // unassigned, inside the kana block
        {0x3041, true, false, true, false},   // ぁ
        {0x30FB, true, false, false, false},  // ・
        {0x30FC, true, false, true, true},    // ー
        {0x30FD, true, false, false, false},  // ヽ
        {0x33FF, false, false, false, false}, {0x3400, true, true, true, false},
        {0x9FFF, true, true, true, false},    {0xAC00, true, false, true, false},
        {0xD7AF, true, false, true, false},   {0xD7B0, false, false, false, false},
        {0xF900, true, true, true, false},    {0xFAFF, true, true, true, false},
        {0xFB00, false, false, false, false}, {0x20000, true, true, true, false},
        {0x2FA1F, true, true, true, false},   {0x2FA20, false, false, false, false},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(QString::number(each.scalar, 16).toStdString());
        const QString text = QString::fromUcs4(&each.scalar, 1);
        EXPECT_EQ(isCJKCharacter(text), each.cjk);
        EXPECT_EQ(!hasNonHan(text), each.han);
        EXPECT_EQ(isCJKScriptText(text), each.cjkScript);
        EXPECT_EQ(isLengthMark(each.scalar), each.lengthMark);
    }
}

} // namespace
} // namespace quillon::CorrectionRules
