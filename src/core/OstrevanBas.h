#pragma once
// The program-wide state of the main module: the signed-in user and the flags
// that several subsystems share.
#include <QString>

namespace OstrevanBas {

inline QString CurrentUser;      // plain user name; empty while nobody is signed in
inline bool IsAdmin = false;
inline int UserRights = 0;       // the thirteen-bit rights mask
inline QString CurrentPassword;  // the signed-in user's stored password form
inline bool CanBookIn = false;
inline bool CanSell = false;

// What the administrator-only commands require.
inline bool SignedInAdmin() { return !CurrentUser.isEmpty() && IsAdmin; }

inline QString CompanyName;      // the cipher's key base
inline bool BookForSalesOrder = false;
inline bool SalesDocPrinting = false;
inline bool CreditDocPrinting = false;
inline bool PODocPrinting = false;
// The purchase order editor was opened for a new order not saved yet.
inline bool NewPurchaseOrder = false;
// The sales order just sent for despatch has several direct purchase orders.
inline bool MultiplePOsForOrder = false;

// Rights bits, as the mask and the toolbar order them.
namespace Right {
constexpr int Customer = 4096;
constexpr int Supplier = 2048;
constexpr int Prospect = 1024;
constexpr int Sales = 512;
constexpr int Invoices = 256;
constexpr int Purchases = 128;
constexpr int Stock = 64;
constexpr int BookingIn = 32;
constexpr int Returns = 16;
constexpr int Credits = 8;
constexpr int Reports = 4;
constexpr int ItemCheck = 2;
constexpr int Despatch = 1;
constexpr int All = 8191;
}

inline bool HasRight(int bit) { return (UserRights & bit) != 0; }

// Shows "Error in module.procedure : number : description" with OK and the
// application's title.
void ReportError(const QString &module, const QString &procedure, int number, const QString &description);

// Clears the signed-in user (sign-out).
void ClearSignedInUser();

} // namespace OstrevanBas
