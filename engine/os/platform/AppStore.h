#pragma once
// Stand-in for the platform store: products by id, product requests, the
// default payment queue with its transactions and observers, and the app's
// store receipt. It behaves as the real store does for its caller: answers
// and transaction updates arrive later on the main thread, a transaction
// stays in the queue until it is finished, and every unfinished one is
// reported again to an observer when it is added (as after a launch).
// Tests script it through AppStoreTesting.h.
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace cairn {
namespace os {

struct StoreProduct {
    std::string identifier;
    std::string price;         // decimal text, "0.99"
    std::string currencyCode;  // "USD"
};

enum class TransactionState { Purchasing = 0, Purchased = 1, Failed = 2, Restored = 3, Deferred = 4 };

struct StorePayment {
    std::string productIdentifier;
    // Empty with hasApplicationUsername false when the payment carries none
    // (a transaction the store reports again may have lost it).
    std::string applicationUsername;
    bool hasApplicationUsername = false;
};

struct StoreTransaction {
    std::string identifier;
    bool hasPayment = true;
    StorePayment payment;
    TransactionState state = TransactionState::Purchasing;
    int errorCode = 0;  // failed transactions: 2 = cancelled by the user
};
using StoreTransactionPtr = std::shared_ptr<StoreTransaction>;

class AppStoreTesting;

class AppStore {
public:
    using TransactionsObserver = std::function<void(const std::vector<StoreTransactionPtr>&)>;
    using ProductsHandler =
        std::function<void(const std::vector<StoreProduct>& products, const std::vector<std::string>& invalidIds)>;
    using RequestFailedHandler = std::function<void(int errorCode)>;

    static AppStore& shared();

    // Answers later with the known products among `ids`, or fails when
    // requests are set to fail.
    void requestProducts(const std::vector<std::string>& ids, ProductsHandler onResponse,
                         RequestFailedHandler onFailure);

    bool canMakePayments() const { return _canMakePayments; }

    // Returns an id for removeTransactionObserver. Every unfinished
    // transaction is reported to the new observer.
    int addTransactionObserver(TransactionsObserver observer);
    void removeTransactionObserver(int id);

    void addPayment(const StorePayment& payment);
    void finishTransaction(const StoreTransactionPtr& transaction);
    const std::vector<StoreTransactionPtr>& transactions() const { return _queue; }

    // The receipt file of the app, or "" when there is none.
    std::string receiptPath() const;

private:
    friend class AppStoreTesting;
    // What a payment added to the queue turns into (AppStoreTesting.h).
    enum class Outcome;

    // Moves a purchasing or deferred transaction to a new state and reports it.
    bool updateTransaction(const std::string& identifier, TransactionState state);
    void report(const std::vector<StoreTransactionPtr>& live);
    void writeReceipt(const std::string& bytes);
    void writeReceiptFor(const StoreTransaction& t);

    std::vector<StoreProduct> _products;
    std::vector<StoreTransactionPtr> _queue;
    std::vector<std::pair<int, TransactionsObserver>> _observers;
    std::deque<Outcome> _outcomes;
    bool _canMakePayments = true;
    bool _requestsFail = false;
    int _nextObserverId = 1;
    long long _nextTransaction = 1000000001LL;
    unsigned _generation = 0;
    int _finishedCount = 0;
    std::string _receipt;
    bool _hasReceipt = false;
};

}  // namespace os
}  // namespace cairn
