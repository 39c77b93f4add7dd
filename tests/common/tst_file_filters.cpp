// Save dialogs hand back names that keep their file's kind: the extension of the chosen filter is
// added to a name typed without one of the filter's extensions, through every Dialogs
// implementation.

#include "common/dialogs.h"
#include "common/file_filters.h"

#include <QTest>

// Data-driven tests for filterExtensions and withFilterExtension, and for ScriptedDialogs, whose
// save answer must come back through the same extension rule.
class TestFileFilters : public QObject
{
    Q_OBJECT

private slots:
    // Each row pairs a filter string with the extensions expected from it, in order of appearance:
    // ";;" separates filters and only "*.ext" patterns count, so "*", "*.*" and "data*" give none,
    // and the "(printed)" inside a description is not read as patterns.
    void extensions_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("extensions");
        QTest::newRow("one") << "Param files (*.Gng)" << QStringList{"Gng"};
        QTest::newRow("several patterns") << "Pictures (*.png *.bmp)" << QStringList{"png", "bmp"};
        QTest::newRow("several filters")
            << "BMP picture (*.bmp);;PNG picture (*.png)" << QStringList{"bmp", "png"};
        QTest::newRow("bare pattern") << "*.plt" << QStringList{"plt"};
        QTest::newRow("no single extension") << "All files (* *.* data*)" << QStringList{};
        QTest::newRow("parentheses in the description") << "Report (printed) (*.pdf)" << QStringList{"pdf"};
    }
    void extensions()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, extensions);
        // The comparison is exact, so the order of the extensions matters as well as their set.
        QCOMPARE(filterExtensions(filter), extensions);
    }

    // Columns are the typed name, the filter string, the chosen filter ("" for no choice) and the
    // name expected back. For example, "/data/line2.txt" does not end in ".Gng", so ".Gng" is
    // added after ".txt". "LINE2.gng" stays because the match ignores case. Trailing dots are
    // dropped before the extension is added, so "/data/line2..." gives "/data/line2.Gng". A dot in
    // a folder name does not count as an extension.
    void savedNames_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("saved");
        const QString scheme = QStringLiteral("Param files (*.Gng)");
        const QString pictures = QStringLiteral("BMP picture (*.bmp);;PNG picture (*.png)");
        QTest::newRow("no extension") << "/data/line2" << scheme << ""
                                      << "/data/line2.Gng";
        QTest::newRow("its extension") << "/data/line2.Gng" << scheme << ""
                                       << "/data/line2.Gng";
        QTest::newRow("its extension in another case") << "/data/LINE2.gng" << scheme << ""
                                                       << "/data/LINE2.gng";
        QTest::newRow("another extension") << "/data/line2.txt" << scheme << ""
                                           << "/data/line2.txt.Gng";
        QTest::newRow("a dot in the name") << "/data/run.2024-05" << scheme << ""
                                           << "/data/run.2024-05.Gng";
        QTest::newRow("a dot in a folder name") << "/data/v1.2/line2" << scheme << ""
                                                << "/data/v1.2/line2.Gng";
        QTest::newRow("a name ending in a dot") << "/data/line2." << scheme << ""
                                                << "/data/line2.Gng";
        QTest::newRow("a name ending in dots") << "/data/line2..." << scheme << ""
                                               << "/data/line2.Gng";
        QTest::newRow("relative name") << "line2" << scheme << ""
                                       << "line2.Gng";
        // With no choice, or a choice that matches none of the filters, the first filter is used.
        // Its first extension is added, so "/p/plot" with the BMP and PNG filters becomes
        // "/p/plot.bmp".
        QTest::newRow("first filter when none chosen") << "/p/plot" << pictures << ""
                                                       << "/p/plot.bmp";
        QTest::newRow("the chosen filter") << "/p/plot" << pictures << "PNG picture (*.png)"
                                           << "/p/plot.png";
        QTest::newRow("an unknown choice is the first") << "/p/plot" << pictures << "JPEG (*.jpg)"
                                                        << "/p/plot.bmp";
        // An extension from any filter in the string keeps the name, not only one from the chosen
        // filter. Here ".PNG" stays under the BMP choice.
        QTest::newRow("another filter's extension stays")
            << "/p/plot.PNG" << pictures << "BMP picture (*.bmp)"
            << "/p/plot.PNG";
        QTest::newRow("several patterns: the first") << "/p/plot"
                                                     << "Pictures (*.png *.bmp)"
                                                     << ""
                                                     << "/p/plot.png";
        QTest::newRow("second pattern stays") << "/p/plot.bmp"
                                              << "Pictures (*.png *.bmp)"
                                              << ""
                                              << "/p/plot.bmp";
        // A filter with no single extension adds nothing. A name ending in "/" is a folder and
        // comes back as typed.
        QTest::newRow("a filter without extensions") << "/p/plot"
                                                     << "All files (*)"
                                                     << ""
                                                     << "/p/plot";
        QTest::newRow("a folder") << "/p/" << scheme << ""
                                  << "/p/";
    }
    // Each row is checked twice: once on the free function, and once through a dialog that answers
    // with the typed name.
    void savedNames()
    {
        QFETCH(QString, typed);
        QFETCH(QString, filter);
        QFETCH(QString, chosen);
        QFETCH(QString, saved);
        QCOMPARE(withFilterExtension(typed, filter, chosen), saved);

        // Every Dialogs implementation hands its answer back through the same rule.
        ScriptedDialogs dialogs;
        // ScriptedDialogs answers from these queued lists. filterAnswers is left empty for rows
        // without a choice, so they take the no-choice path.
        dialogs.fileAnswers = {typed};
        if (!chosen.isEmpty())
            dialogs.filterAnswers = {chosen};
        // The cast makes the call through the Dialogs interface, as program code makes it.
        QCOMPARE(static_cast<Dialogs &>(dialogs).getSaveFileName(QStringLiteral("Save"), QString(), filter),
                 saved);
        // Exactly one dialog must have been recorded, and it must be of the save kind.
        QCOMPARE(dialogs.shown.size(), 1);
        QCOMPARE(dialogs.shown[0].kind, QStringLiteral("save"));
    }

    void cancelledStaysEmpty()
    {
        ScriptedDialogs dialogs;
        // With no queued file answer the dialog counts as cancelled. The empty name must stay
        // empty and must not become a bare extension.
        QCOMPARE(
            dialogs.getSaveFileName(QStringLiteral("Save"), QString(), QStringLiteral("Param files (*.Gng)")),
            QString());
    }
};

QTEST_MAIN(TestFileFilters)
#include "tst_file_filters.moc"
