#pragma once
// The transactions export's tests: documents to export, what a user could not do to a
// folder, and a fixture whose exports can be stopped at any step.
#include "accountslink/LedgerFixture.h"

#include "accountslink/Exports.h"
#include "accountslink/ImportFiles.h"
#include "data/Database.h"
#include "support/ScriptedSeams.h"
#include "support/TestRows.h"

#include <QDir>
#include <QFile>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

inline void addOrder(int no, const char *customer, const char *net, const char *tax, QVariant carrNet, QVariant carrTax,
              QVariant surcharge, const char *taxCode = "T1")
{
    Db::Exec(QStringLiteral("INSERT INTO sales_order (Sales_Order_No, Customer_No, Net, Tax, Carriage_Net, Carriage_Tax, "
                            "Surcharge, Tax_Code, CarrTax_Code, Status) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'T9', 'Complete')"),
             {no, QString::fromLatin1(customer), QString::fromLatin1(net), QString::fromLatin1(tax), carrNet, carrTax, surcharge,
              QString::fromLatin1(taxCode)});
}

inline void addInvoice(int no, int order, QVariant date, const char *status = "Complete")
{
    Db::Exec(QStringLiteral("INSERT INTO invoice (Invoice_No, Sales_Order_No, Invoice_Date, Status, Customer_No) VALUES (?, ?, ?, ?, 'IGNORED')"),
             {no, order, date, QString::fromLatin1(status)});
}

inline void addReleased(int order, const char *barcode, const char *manufacturer, const char *category, int quantity = 1)
{
    TestRows::Write(QStringLiteral("INSERT INTO released_items (Barcode_No, Sales_Order_No, Manufacturer, Category, Quantity) VALUES (?, ?, ?, ?, ?)"),
                    {QString::fromLatin1(barcode), order, QString::fromLatin1(manufacturer), QString::fromLatin1(category), quantity});
}

inline void addCredit(int no, const char *customer, const char *date, const char *net, const char *tax, QVariant carrNet,
               QVariant carrTax, QVariant taxCode = QStringLiteral("T1"))
{
    Db::Exec(QStringLiteral("INSERT INTO credits (Credit_No, Customer_No, Credit_Date, Net, Tax, Carriage_Net, Carriage_Tax, "
                            "Tax_Code, Status) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'Complete')"),
             {no, QString::fromLatin1(customer), QString::fromLatin1(date), QString::fromLatin1(net), QString::fromLatin1(tax),
              carrNet, carrTax, taxCode});
}

inline QString status(const char *table, const char *key, int no)
{
    return Db::Text(Db::Scalar(QStringLiteral("SELECT Status FROM %1 WHERE %2 = ?").arg(QLatin1String(table), QLatin1String(key)), {no}));
}

// What a user could not do to a folder's files, made to hold for this thread: a folder
// of these permissions, or one file in it that only its owner, another user, removes.
// A test run as root passes every permission, a power it sets aside for the object's life.
class Held {
public:
    Held(const QString &folder, QFile::Permissions permissions) : m_folder(folder)
    {
        setAside();
        QFile::setPermissions(folder, permissions);
    }
    Held(const QString &folder, const QString &file) : m_folder(folder), m_file(file)
    {
        const QByteArray f = QFile::encodeName(folder), one = QFile::encodeName(file);
        if (chown(f.constData(), Nobody, Nobody) != 0 || chmod(f.constData(), 01777) != 0 || chown(one.constData(), Nobody, Nobody) != 0)
            ADD_FAILURE() << "cannot hand " << one.constData() << " to another user";
        setAside();
    }
    ~Held()
    {
        syscall(SYS_capset, &m_header, m_saved);
        const QByteArray f = QFile::encodeName(m_folder), one = QFile::encodeName(m_file);
        if (!m_file.isEmpty() && (chown(f.constData(), 0, 0) != 0 || chown(one.constData(), 0, 0) != 0)) ADD_FAILURE() << "owners not restored";
        QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    Held(const Held &) = delete;
    Held &operator=(const Held &) = delete;

private:
    static constexpr uid_t Nobody = 65534;
    void setAside()
    {
        syscall(SYS_capget, &m_header, m_saved);
        __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
        syscall(SYS_capset, &m_header, lowered);
    }
    QString m_folder, m_file;
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
};

// A program of the test's own, started as another workstation on the test's file in the
// folder: its export is saved as `file` there.
inline void BecomeOtherWorkstation(ScopedSeams &seams, const QString &folder, const QString &file)
{
    seams->hostName = QStringLiteral("WORKSTATION2");
    seams->clock = QDateTime(QDate(2006, 1, 9), QTime(14, 6));
    seams->saveFiles.enqueue(QDir(folder).filePath(file));
    Db::SetDataFolder(folder);
    Db::SetDBConnection();
}

class ExportTest : public LedgerTest {
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        seams->clock = QDateTime(QDate(2006, 1, 9), QTime(14, 5));
    }
    QString out(const char *name) const { return QDir(dataFolder()).filePath(QLatin1String(name)); }
    QString out(const QString &name) const { return QDir(dataFolder()).filePath(name); }
    // The working files left in a folder, with their paths.
    QStringList workingFiles(const QString &folder = QString()) const
    {
        const QDir dir(folder.isEmpty() ? dataFolder() : folder);
        QStringList paths;
        for (const QString &name : dir.entryList({QStringLiteral("*.exporting")}, QDir::Files | QDir::Hidden)) paths << dir.filePath(name);
        return paths;
    }
    int pendingRows() const { return Db::Scalar(QStringLiteral("SELECT COUNT(*) FROM export_in_flight")).toInt(); }
    // The user takes whatever name the save dialog proposes, and gives up after twenty
    // dialogs: an export that offers a name it then refuses would go on for ever.
    void acceptProposals()
    {
        seams->onSaveFile = [this](const Seams::FileChoice &c) {
            if (seams->saveFiles.isEmpty() && seams->fileDialogs.size() <= 20) seams->saveFiles.enqueue(c.fileName);
        };
    }
    struct Killed {};
    // The export of a computer, on a connection of its own, killed at a step: its open
    // transaction rolled back, its connection closed, nothing cleaned up.
    void killedExport(const char *computer, AccountsLink::ExportStep step, const QString &path)
    {
        const QString here = seams->hostName;
        seams->hostName = QLatin1String(computer);
        AccountsLink::ExportStepHook previous = AccountsLink::SetExportStepHook([&](AccountsLink::ExportStep at) {
            if (at == step) throw Killed{};
        });
        seams->saveFiles.enqueue(path);
        EXPECT_THROW(AccountsLink::SageExport(secondWorkstation()), Killed);
        AccountsLink::SetExportStepHook(std::move(previous));
        Db::CloseConnection(QStringLiteral("Workstation2"));
        seams->hostName = here;
    }
    static QString alreadyExists(const QString &path)
    {
        return path + QStringLiteral(" already exists. An export never replaces an earlier export's file: the accounts "
                                     "package may not have imported it yet.\r\nSave this export under another name.");
    }
};
