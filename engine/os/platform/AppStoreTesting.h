#pragma once
// Test controls of the store stand-in: the products it knows, what each
// payment turns into, transactions left by an earlier run, the receipt,
// and relaunching. Production code has no use for them.
#include "platform/AppStore.h"

namespace cairn {
namespace os {

enum class AppStore::Outcome { Purchase, Cancel, Fail, Defer, Hold };

class AppStoreTesting {
public:
    using Outcome = AppStore::Outcome;

    static void addProduct(const StoreProduct& product);
    static void clearProducts();
    static void setCanMakePayments(bool can);
    // Outcomes of the next payments in order; Purchase once they run out.
    static void queueOutcome(Outcome outcome);
    static void setProductRequestsFail(bool fail);
    // Moves a held or deferred transaction to a new state and reports it.
    static bool updateTransaction(const std::string& identifier, TransactionState state);
    // A transaction left unfinished by an earlier run (reported to
    // observers when they are added).
    static StoreTransactionPtr addUnfinishedTransaction(const StorePayment& payment, TransactionState state);
    static void setReceipt(const std::string& bytes);
    static void removeReceipt();
    // As after a restart: observers, requests and notices in flight are
    // gone; products, unfinished transactions and the receipt stay.
    static void relaunch();
    // Forgets everything.
    static void reset();
    static int finishedCount();
};

}  // namespace os
}  // namespace cairn
