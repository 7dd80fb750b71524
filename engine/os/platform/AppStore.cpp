/*
 * Runs an in-process store whose products, payment outcomes and failures are scripted by the test
 * class at the end, which works on the same shared store. A payment enters the queue as a live
 * transaction, moves to its scripted state at once, and leaves only when it is finished. Callers
 * hear of this through posted notices that carry copies made at posting time. Each notice also
 * carries the generation it was posted in and does nothing if a relaunch has raised that number
 * since.
 */
#include "platform/AppStore.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "base/FileOpen.h"
#include "platform/AppStoreTesting.h"
#include "platform/Bundle.h"
#include "platform/ServiceNotices.h"

namespace cairn {
namespace os {

AppStore& AppStore::shared() {
    static AppStore store;
    return store;
}

void AppStore::requestProducts(const std::vector<std::string>& ids, ProductsHandler onResponse,
                               RequestFailedHandler onFailure) {
    // Whether the request fails and which products it finds are settled now, and only the answer
    // is delayed. Product changes made before the handler runs don't show in it.
    unsigned gen = _generation;
    if (_requestsFail) {
        postServiceNotice([this, gen, onFailure] {
            if (gen == _generation && onFailure) onFailure(-1009);
        });
        return;
    }
    std::vector<StoreProduct> found;
    std::vector<std::string> invalid;
    // Both lists follow the order of the request, and an id asked for twice is answered twice.
    for (const auto& id : ids) {
        auto it =
            std::find_if(_products.begin(), _products.end(), [&](const StoreProduct& p) { return p.identifier == id; });
        if (it != _products.end())
            found.push_back(*it);
        else
            invalid.push_back(id);
    }
    postServiceNotice([this, gen, onResponse, found, invalid] {
        if (gen == _generation && onResponse) onResponse(found, invalid);
    });
}

int AppStore::addTransactionObserver(TransactionsObserver observer) {
    int id = _nextObserverId++;
    _observers.emplace_back(id, std::move(observer));
    // The backlog goes to the new observer alone, found again by its id on delivery, so one
    // removed in the meantime is not called.
    if (!_queue.empty()) {
        unsigned gen = _generation;
        std::vector<StoreTransactionPtr> pending;
        for (const auto& t : _queue) pending.push_back(std::make_shared<StoreTransaction>(*t));
        postServiceNotice([this, gen, id, pending] {
            if (gen != _generation) return;
            for (auto& o : _observers)
                if (o.first == id) o.second(pending);
        });
    }
    return id;
}

void AppStore::removeTransactionObserver(int id) {
    _observers.erase(std::remove_if(_observers.begin(), _observers.end(),
                                    [id](const std::pair<int, TransactionsObserver>& o) { return o.first == id; }),
                     _observers.end());
}

void AppStore::report(const std::vector<StoreTransactionPtr>& live) {
    // Each report carries the state of its moment, as the real queue's
    // updates are seen one after another.
    std::vector<StoreTransactionPtr> changed;
    for (const auto& t : live) changed.push_back(std::make_shared<StoreTransaction>(*t));
    unsigned gen = _generation;
    postServiceNotice([this, gen, changed] {
        // The observer list is read on delivery, so an observer added after the posting is called
        // too. One removed by an earlier observer in this same round still gets this change,
        // because the loop runs over the copy.
        if (gen != _generation) return;
        // Observers may go away while they hear of the change.
        auto observers = _observers;
        for (auto& o : observers) o.second(changed);
    });
}

// Adds one line per purchase, under a heading when there is no receipt yet. A first purchase of
// "gems" with identifier 1000000001 gives the heading and then "1000000001 gems".
void AppStore::writeReceiptFor(const StoreTransaction& t) {
    if (!_hasReceipt) _receipt = "cairn store receipt\n";
    _receipt += t.identifier + " " + t.payment.productIdentifier + "\n";
    writeReceipt(_receipt);
}

void AppStore::addPayment(const StorePayment& payment) {
    auto t = std::make_shared<StoreTransaction>();
    t->identifier = std::to_string(_nextTransaction++);
    t->payment = payment;
    t->state = TransactionState::Purchasing;
    _queue.push_back(t);
    // Posted before the outcome is applied, so observers get a Purchasing report as well as one
    // for the state that follows.
    report({t});

    Outcome outcome = Outcome::Purchase;
    // Each payment uses up one scripted outcome. With only Defer queued, the first payment is
    // deferred and the second is purchased.
    if (!_outcomes.empty()) {
        outcome = _outcomes.front();
        _outcomes.pop_front();
    }
    switch (outcome) {
        case Outcome::Purchase:
            updateTransaction(t->identifier, TransactionState::Purchased);
            break;
        case Outcome::Cancel:
            // The code must be set before the update, since the update copies the transaction into
            // its report.
            t->errorCode = 2;
            updateTransaction(t->identifier, TransactionState::Failed);
            break;
        case Outcome::Fail:
            t->errorCode = 0;
            updateTransaction(t->identifier, TransactionState::Failed);
            break;
        case Outcome::Defer:
            updateTransaction(t->identifier, TransactionState::Deferred);
            break;
        // Stays Purchasing, with no second report, until a test updates it by identifier.
        case Outcome::Hold:
            break;
    }
}

bool AppStore::updateTransaction(const std::string& identifier, TransactionState state) {
    for (auto& t : _queue) {
        if (t->identifier != identifier) continue;
        // Each report carries the state of that moment, as the real queue's
        // updates are seen one after another.
        if (t->state != TransactionState::Purchasing && t->state != TransactionState::Deferred) return false;
        t->state = state;
        // The receipt is written before the report is posted, so an observer told of a purchase
        // can already read its line.
        if (state == TransactionState::Purchased) writeReceiptFor(*t);
        report({t});
        return true;
    }
    return false;
}

// Matches by identifier because observers hold copies, whose pointers never equal those in the
// queue. A second finish of the same transaction finds nothing and isn't counted.
void AppStore::finishTransaction(const StoreTransactionPtr& transaction) {
    if (!transaction) return;
    auto it = std::find_if(_queue.begin(), _queue.end(),
                           [&](const StoreTransactionPtr& t) { return t->identifier == transaction->identifier; });
    if (it == _queue.end()) return;
    _queue.erase(it);
    ++_finishedCount;
}

std::string AppStore::receiptPath() const {
    if (!_hasReceipt) return "";
    return appDataDirectory() + "StoreKit/receipt";
}

void AppStore::writeReceipt(const std::string& bytes) {
    _receipt = bytes;
    _hasReceipt = true;
    // mkdir creates one level at a time, so the data directory has to come before its
    // subdirectory.
    std::string dir = appDataDirectory() + "StoreKit";
    ::mkdir(appDataDirectory().c_str(), 0755);
    ::mkdir(dir.c_str(), 0755);
    if (FILE* out = fopenForWriting(dir + "/receipt", "AppStore")) {
        if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    }
}

void AppStoreTesting::addProduct(const StoreProduct& product) {
    // Replacing in place keeps identifiers unique, which the lookup by first match relies on.
    for (auto& p : AppStore::shared()._products) {
        if (p.identifier == product.identifier) {
            p = product;
            return;
        }
    }
    AppStore::shared()._products.push_back(product);
}

void AppStoreTesting::clearProducts() { AppStore::shared()._products.clear(); }

void AppStoreTesting::setCanMakePayments(bool can) { AppStore::shared()._canMakePayments = can; }

void AppStoreTesting::queueOutcome(Outcome outcome) { AppStore::shared()._outcomes.push_back(outcome); }

void AppStoreTesting::setProductRequestsFail(bool fail) { AppStore::shared()._requestsFail = fail; }

bool AppStoreTesting::updateTransaction(const std::string& identifier, TransactionState state) {
    return AppStore::shared().updateTransaction(identifier, state);
}

// Posts no report and returns the queue's own object, not a copy, so changes made through it show
// in later reports.
StoreTransactionPtr AppStoreTesting::addUnfinishedTransaction(const StorePayment& payment, TransactionState state) {
    AppStore& store = AppStore::shared();
    auto t = std::make_shared<StoreTransaction>();
    t->identifier = std::to_string(store._nextTransaction++);
    t->payment = payment;
    t->state = state;
    store._queue.push_back(t);
    if (state == TransactionState::Purchased) store.writeReceiptFor(*t);
    return t;
}

void AppStoreTesting::setReceipt(const std::string& bytes) { AppStore::shared().writeReceipt(bytes); }

void AppStoreTesting::removeReceipt() {
    AppStore& store = AppStore::shared();
    // The file goes first: receiptPath answers "" once the flag is cleared.
    if (store._hasReceipt) std::remove(store.receiptPath().c_str());
    store._hasReceipt = false;
    store._receipt.clear();
}

void AppStoreTesting::relaunch() {
    AppStore& store = AppStore::shared();
    // Notices already posted hold the old number and drop themselves when they run.
    ++store._generation;
    store._observers.clear();
    store._outcomes.clear();
}

void AppStoreTesting::reset() {
    // Also silences pending notices. The observer and transaction counters keep running, so
    // identifiers from before a reset are not handed out again.
    relaunch();
    AppStore& store = AppStore::shared();
    store._products.clear();
    store._queue.clear();
    store._canMakePayments = true;
    store._requestsFail = false;
    store._finishedCount = 0;
    store._hasReceipt = false;
    store._receipt.clear();
}

int AppStoreTesting::finishedCount() { return AppStore::shared()._finishedCount; }

}  // namespace os
}  // namespace cairn
