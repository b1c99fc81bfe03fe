// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include <QTest>

#include "TestSupport.h"
#include "app/main/AnsiCodec.h"

using namespace varnel;

class AnsiCodecTest : public QObject {
    Q_OBJECT
private slots:
    void everyByteSurvivesARoundTrip() {
        std::string all;
        for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
        const QString text = DecodeAnsi(all);
        QCOMPARE(text.size(), 256);
        QCOMPARE(test::Escaped(EncodeAnsi(text)), test::Escaped(all));
        // Distinct bytes give distinct characters.
        for (int a = 0; a < 256; ++a)
            for (int b = a + 1; b < 256; ++b) QVERIFY(text[a] != text[b]);
    }

    void knownCharacters() {
        const struct {
            unsigned char byte;
            char16_t ch;
        } known[] = {
            {'A', u'A'},
            {0x80, 0x20AC},
            {0x85, 0x2026},
            {0x93, 0x201C},
            {0x99, 0x2122},
            {0x9F, 0x0178},
            {0xA0, 0x00A0},
            {0xE9, 0x00E9},
            {0xFF, 0x00FF},
            // the five bytes the code page leaves undefined
            {0x81, 0x0081},
            {0x8D, 0x008D},
            {0x8F, 0x008F},
            {0x90, 0x0090},
            {0x9D, 0x009D},
        };
        for (const auto& k : known) {
            const std::string byte(1, static_cast<char>(k.byte));
            QCOMPARE(DecodeAnsi(byte), QString(QChar(k.ch)));
        }
    }

    // Every character either has its byte, which decodes back to it, or
    // becomes "?".
    void everyCharacterEncodesToItsByteOrAQuestionMark() {
        int representable = 0;
        for (int u = 1; u < 0x10000; ++u) {
            if (u >= 0xD800 && u <= 0xDFFF) continue;
            const QString ch(QChar(static_cast<char16_t>(u)));
            const std::string b = EncodeAnsi(ch);
            QCOMPARE(b.size(), std::size_t(1));
            if (DecodeAnsi(b) == ch)
                ++representable;
            else
                QCOMPARE(b, std::string("?"));
        }
        QCOMPARE(representable, 255);  // every byte but NUL, which the loop leaves out
        QCOMPARE(EncodeAnsi(QStringLiteral("a\u0080b")), std::string("a?b"));  // 0x80 is the euro sign
        QCOMPARE(EncodeAnsi(QString::fromUcs4(U"x\U0001F600y")), std::string("x?y"));
        QCOMPARE(EncodeAnsi(QString()), std::string());
    }
};

QTEST_MAIN(AnsiCodecTest)
#include "AnsiCodecTest.moc"
