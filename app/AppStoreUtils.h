#pragma once
// The store service of the scripts: products, payments carrying the game's
// order id, and receipts kept until the scripts confirm delivery
// (appleConsumer). Every completed transaction stays unfinished in the
// store's queue until then, so a purchase is never lost to a crash; pending
// receipts are handed over on request or replayed to the script global
// "G_AppleConsumerCallFunc".
#include <functional>
#include <string>
#include <vector>

#include "base/Value.h"
#include "platform/AppStore.h"

namespace cairn {

class AppStoreUtils {
public:
    static AppStoreUtils* getInstance();
    // Tests only: forgets the instance, as a new launch would.
    static void destroyInstance();
    static void registerClass();

    // Class methods called by the scripts (and initAppStore by the launch).
    static void initAppStore();
    static void initChargeList(ValueMap& args);
    static void appStorePay(ValueMap& args);
    static void appleConsumer(ValueMap& args);
    static void getNotSpendingPurchase(ValueMap& args);
    static std::string isNotSpendedWithProductId(ValueMap& args);
    static void dealNotConsumerOrder(ValueMap& args);

    // What the scripts cannot see, for the launch and tests.
    int payCallback() const { return _paycallback; }
    size_t pendingCount() const { return _pending.size(); }

private:
    struct Pending {
        std::string productId;
        os::StoreTransactionPtr transaction;
        std::string receipt;
    };

    AppStoreUtils();
    ~AppStoreUtils();

    void requestProducts(const std::vector<std::string>& ids);
    void onProducts(const std::vector<os::StoreProduct>& products);
    void onProductsFailed(int code);
    void onTransactions(const std::vector<os::StoreTransactionPtr>& transactions);
    void startPay(const ValueMap& args);
    void pay(const ValueMap& args);
    // False when no receipt could be recorded.
    bool dealTransaction(const os::StoreTransactionPtr& t);
    void dealFailTransaction(const os::StoreTransactionPtr& t);
    bool belongsToPayment(const os::StoreTransaction& t) const;
    void answerPayment(const std::string& text);
    void noProFail();
    const os::StoreProduct* product(const std::string& id) const;

    bool _hasProducts = false;
    std::vector<os::StoreProduct> _allProducts;
    bool _hasLuaProducts = false;
    std::vector<std::string> _luaAllProducts;
    std::function<void()> _initcallback;
    // The payment in progress: its function id (0 = none), product and
    // order text, and whether it waits for the product list.
    int _paycallback = 0;
    std::string _payProductId;
    std::string _payOrderText;
    bool _payAwaitsProducts = false;
    // Completed, unconsumed transactions in arrival order (several may share
    // a product).
    std::vector<Pending> _pending;
    std::vector<std::string> _notConsumerProductIds;
    int _observerId = 0;
};

}  // namespace cairn
