/*
 * Checks the conversion between QString and single-byte text in three ways. Every byte value must
 * survive a round trip, chosen characters must map to the expected bytes in both directions, and
 * the field validator must accept only text the byte set can hold. The suite is a QObject whose
 * private slots QtTest runs, handed out by MakeCodecTest.
 */
#include <QtTest>

#include "UiSuites.h"
#include "ui/Codec.h"

namespace ostv::test {
namespace {

class CodecTest : public QObject {
    Q_OBJECT
private slots:
    void EveryByteComesBackUnchanged()
    {
        std::string all;
        // All 256 byte values are used, so the round trip covers control bytes and the upper half,
        // including bytes that the data rows below call unassigned.
        for (int b = 0; b < 256; ++b)
            all.push_back(static_cast<char>(b));
        const QString text = ui::FromAnsi(all);
        QCOMPARE(text.size(), qsizetype(256));
        QCOMPARE(ui::FindUnencodable(text), qsizetype(-1));
        QVERIFY(ui::ToAnsi(text) == all);
    }

    void MapsTheWindowsCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("euro") << QString(QChar(0x20AC)) << QByteArray("\x80");
        QTest::newRow("quotes") << QString::fromUtf8("\u201Cx\u201D") << QByteArray("\x93x\x94");
        QTest::newRow("latin-1") << QString::fromUtf8("\u00F3\u00FD\u00E4") << QByteArray("\xF3\xFD\xE4");
        // An unassigned byte still maps to the character with the same number, which is what lets
        // every byte in the first test come back unchanged.
        QTest::newRow("unassigned 0x8D") << QString(QChar(0x8D)) << QByteArray("\x8D");
    }
    void MapsTheWindowsCharacters()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(QByteArray::fromStdString(ui::ToAnsi(text)), bytes);
        QCOMPARE(ui::FromAnsi(bytes.toStdString()), text);
    }

    void FieldsRefuseWhatCannotBeStored()
    {
        ui::AnsiValidator validator;
        int pos = 0;
        QString ok = QString::fromUtf8("Gr\u00FC\u00DFe \u20AC");
        QString polish = QString::fromUtf8("\u0142\u00F3d\u017A");
        QCOMPARE(validator.validate(ok, pos), QValidator::Acceptable);
        QCOMPARE(validator.validate(polish, pos), QValidator::Invalid);
        // The result is the index of the first character that cannot be encoded; here the first
        // letter already fails, while -1 means none, as in the round-trip test.
        QCOMPARE(ui::FindUnencodable(polish), qsizetype(0));
    }
};

}  // namespace

std::unique_ptr<QObject> MakeCodecTest()
{
    return std::make_unique<CodecTest>();
}

}  // namespace ostv::test

#include "CodecTest.moc"
