#pragma once
// A main window on a fresh database, with helpers to sign a user in and to record
// what the openers are asked to open.
#include "core/OstrevanBas.h"
#include "mainwindow/ui/MainMenuFrm.h"
#include "core/ui/Openers.h"
#include "support/MainWindowFixture.h"
#include "app/ProgramOpeners.h"
#include "support/TestDatabase.h"

#include <QAction>
#include <QToolBar>

// Replaces one opener for the life of the object and records its calls.
class RecordedOpener {
public:
    explicit RecordedOpener(const QString &word, std::function<void()> whileOpen = {}) : m_word(word)
    {
        m_previous = Openers::Replace(word, [this, whileOpen](const QVariant &arg) {
            calls << arg;
            if (whileOpen) whileOpen();
        });
    }
    ~RecordedOpener() { Openers::Replace(m_word, m_previous); }
    QVariantList calls;

private:
    QString m_word;
    Openers::Opener m_previous;
};

// Leaves a word without its opener for the life of the object, as if its window were not built.
class MissingOpener {
public:
    explicit MissingOpener(const QString &word) : m_word(word), m_previous(Openers::Replace(word, {})) {}
    ~MissingOpener() { Openers::Replace(m_word, m_previous); }

private:
    QString m_word;
    Openers::Opener m_previous;
};

class MainMenuTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        RegisterProgramOpeners();
        w = new MainMenuFrm();
    }
    void TearDown() override
    {
        DiscardAllWindows();
        DatabaseTest::TearDown();
    }
    void signIn(const QString &name, bool admin, int rights = 0)
    {
        OstrevanBas::CurrentUser = name;
        OstrevanBas::IsAdmin = admin;
        OstrevanBas::UserRights = rights;
        w->SetupMenus();
        w->SetupToolbar();
    }
    void click(const char *item) { w->menuItem(QString::fromLatin1(item))->trigger(); }
    QStringList buttons() const
    {
        QStringList words;
        for (QAction *a : w->Toolbar1->actions()) words << a->objectName();
        return words;
    }
    QAction *button(const QString &word) const
    {
        for (QAction *a : w->Toolbar1->actions())
            if (a->objectName() == word) return a;
        return nullptr;
    }

    MainMenuFrm *w = nullptr;
};
