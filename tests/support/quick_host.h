#pragma once
// A stand-in for the main window around the quick-set page: the program's objects, a real
// FrontPanel and QuickSetPage, the run gauge, and a MainShell that records what the page asks of
// the main window and locks the groups they registered as the main window does. The program's objects use a
// parameter file in a temporary folder and, when a load is given, talk to it over its pseudo-terminal
// (without polling, so the load's log holds exactly the page's requests).

#include "common/language.h"
#include "common/main_shell.h"
#include "link/frames.h"
#include "panel/front_panel.h"
#include "program_objects.h"
#include "quick/quick_set_page.h"
#include "runview/program_run_gauge.h"
#include "widgets/page.h"

#include <QFile>
#include <QFrame>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>
#include <memory>
#include <vector>

class QuickHost : public ProgramObjects, public MainShell
{
public:
    struct Lock
    {
        bool enabled;
        QStringList keep;
    };

    // `iniText`: the starting syscfg.ini; `systemDecimal`: the system's separator.
    explicit QuickHost(const QString &iniText, const QString &systemDecimal = QStringLiteral("."))
        : ProgramObjects(iniText, systemDecimal)
    {
        params->ReadSysDecimalPara();
        params->ReadSystemPara();
        load.operationMode = params->systemPara().OperationMode;
    }

    ~QuickHost() override
    {
        // The page's writers must not outlive it.
        rewriters.clear();
        readers.clear();
        delete window;
    }

    // Builds the window, the front panel and the page in `language`.
    void build(int language = LangEnglish)
    {
        session.Language = language;
        session.ResistanceUnitText = ResistanceUnitText(language);
        window = new QWidget;
        window->resize(1014, 704);
        auto *gaugePanel = new QFrame(window);
        gaugePanel->setObjectName(QStringLiteral("PanelProgramRunGuage"));
        front = new FrontPanel(*context, *this, window);
        front->layoutRegions(1014, 704);
        front->SetLoadOperationMode(load.operationMode);
        gauge = new ProgramRunGauge(gaugePanel, window);
        page = new QuickSetPage(*context, *this, *front, *gauge, window);
        page->setGeometry(0, 0, 1014, 704);
        const QList<QPair<const char *, QRect>> places = {{"PanelHotKeyMain", QRect(700, 100, 290, 130)},
                                                          {"PanelDynamicMain", QRect(700, 240, 290, 210)},
                                                          {"PanelVoltageScanMain", QRect(700, 460, 290, 170)},
                                                          {"PanelProgramRunGuage", QRect(700, 670, 290, 20)}};
        for (const auto &[name, rect] : places)
            window->findChild<QWidget *>(QLatin1String(name))->setGeometry(rect);
    }

    // Opens the load's port and lets it answer once, so the link counts as up.
    bool connectTo(const QString &path)
    {
        if (!engine->openPort(path, 115200, 0))
            return false;
        const Reply reply =
            engine->send(engine->request(frame::readModeAndModel(engine->address()), rkModeModel, 300));
        QSignalSpy done(reply.get(), &LinkReply::finished);
        if (!reply->isFinished())
            done.wait(2000);
        return engine->commOk();
    }

    template <typename T = QWidget> T *find(const char *name) const
    {
        return window->findChild<T *>(QLatin1String(name));
    }

    // ---- MainShell
    QWidget *mainWindow() override { return window; }
    void LockFormControls(bool enabled, const QList<QWidget *> &keep = {}) override
    {
        Lock lock{enabled, {}};
        for (QWidget *w : keep)
            lock.keep << (w != nullptr ? w->objectName() : QStringLiteral("null"));
        locks.append(lock);
        // The groups the front panel and the page registered, locked as the main window locks them.
        lockGroups.lock(enabled, keep);
    }
    void addLockGroup(QWidget *group) override { lockGroups.add(group); }
    void addSectionReader(std::function<void()> reader) override { readers.push_back(std::move(reader)); }
    void addDecimalRewriter(std::function<void()> rewrite) override
    {
        rewriters.push_back(std::move(rewrite));
    }
    void addCloseWriter(std::function<void()> write) override { closeWriters.push_back(std::move(write)); }
    void ChangeLanguage(int language) override
    {
        languagesApplied << language;
        session.ResistanceUnitText = ResistanceUnitText(language);
        if (page != nullptr)
            page->ChangeLanguage(language);
    }
    void scheduleConnect(int delayMs) override
    {
        connects << delayMs;
        if (onScheduleConnect)
            onScheduleConnect(delayMs);
    }

    QWidget *window = nullptr;
    FrontPanel *front = nullptr;
    ProgramRunGauge *gauge = nullptr;
    QuickSetPage *page = nullptr;

    QList<Lock> locks;
    QList<int> languagesApplied;
    QList<int> connects;
    std::function<void(int)> onScheduleConnect;
    std::vector<std::function<void()>> rewriters;
    std::vector<std::function<void()>> closeWriters;
    std::vector<std::function<void()>> readers;
    LockGroups lockGroups;
};
