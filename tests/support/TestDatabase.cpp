#include "support/TestDatabase.h"

#include "core/Cipher.h"
#include "core/Lookups.h"
#include "core/OstrevanBas.h"
#include "data/Database.h"

void DatabaseTest::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    // Password hashes at the lowest work limits keep the suite fast.
    modEncryption::UseMinimumPasswordHashLimits();
    Db::SetDataFolder(m_dir.path());
    Db::SetDBConnection();
    OstrevanBas::ClearSignedInUser();
    OstrevanBas::CompanyName.clear();
    // A list a test loaded must not reach the next one.
    OstrevanBas::ClearLookupLists();
    OstrevanBas::BookForSalesOrder = false;
}

void DatabaseTest::TearDown()
{
    Db::CloseConnection(QStringLiteral("Workstation2"));
    Db::CloseConnections();
    Db::SetDataFolder(QString());
}

QSqlDatabase DatabaseTest::secondWorkstation()
{
    return Db::OpenConnection(QStringLiteral("Workstation2"));
}
