#include "AppStoreUtils.h"

#include <algorithm>
#include <iterator>
#include <mutex>

#include "Ext.h"
#include "ShellServices.h"
#include "base/FileOpen.h"
#include "base/Log.h"
#include "base/StringUtils.h"
#include "core/UserDefault.h"
#include "platform/Bundle.h"
#include "scripting/lua-bindings/manual/LuaBridgeClasses.h"
#include "scripting/lua-bindings/manual/LuaObjcBridge.h"

namespace cairn {
namespace appstore_utils {

AppStoreUtils* s_appStoreInstance = nullptr;
std::mutex s_appStoreMutex;

const char* const kFailureText = "{\"orderId\":\"0\"}";

std::vector<std::string> splitAt(const std::string& text, char sep) {
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        size_t pos = text.find(sep, start);
        out.push_back(text.substr(start, pos == std::string::npos ? std::string::npos : pos - start));
        if (pos == std::string::npos) break;
        start = pos + 1;
    }
    return out;
}

std::string field(const ValueMap& m, const char* key) {
    std::string s;
    shell::textArg(m, key, s);
    return s;
}

}  // namespace appstore_utils

using namespace appstore_utils;

AppStoreUtils* AppStoreUtils::getInstance() {
    std::lock_guard<std::mutex> lock(s_appStoreMutex);
    if (!s_appStoreInstance) s_appStoreInstance = new AppStoreUtils();
    return s_appStoreInstance;
}

void AppStoreUtils::destroyInstance() {
    std::lock_guard<std::mutex> lock(s_appStoreMutex);
    delete s_appStoreInstance;
    s_appStoreInstance = nullptr;
}

AppStoreUtils::AppStoreUtils() = default;

AppStoreUtils::~AppStoreUtils() {
    if (_observerId) os::AppStore::shared().removeTransactionObserver(_observerId);
}

void AppStoreUtils::registerClass() {
    auto& r = NativeClassRegistry::getInstance();
    const char* c = "AppStoreUtils";
    r.registerMethod(c, "initAppStore", BridgeReturn::Void, [](ValueMap&) {
        initAppStore();
        return Value();
    });
    r.registerMethod(c, "initChargeList:", BridgeReturn::Void, [](ValueMap& a) {
        initChargeList(a);
        return Value();
    });
    r.registerMethod(c, "appStorePay:", BridgeReturn::Void, [](ValueMap& a) {
        appStorePay(a);
        return Value();
    });
    r.registerMethod(c, "appleConsumer:", BridgeReturn::Void, [](ValueMap& a) {
        appleConsumer(a);
        return Value();
    });
    r.registerMethod(c, "getNotSpendingPurchase:", BridgeReturn::Void, [](ValueMap& a) {
        getNotSpendingPurchase(a);
        return Value();
    });
    r.registerMethod(c, "isNotSpendedWithProductId:", BridgeReturn::Object,
                     [](ValueMap& a) { return Value(isNotSpendedWithProductId(a)); });
    r.registerMethod(c, "dealNotConsumerOrder:", BridgeReturn::Void, [](ValueMap& a) {
        dealNotConsumerOrder(a);
        return Value();
    });
}

// ---- product list ----

void AppStoreUtils::initAppStore() {
    AppStoreUtils* self = getInstance();
    shell::guarded("initAppStore", [self] {
        if (!self->_observerId) {
            self->_observerId = os::AppStore::shared().addTransactionObserver(
                [self](const std::vector<os::StoreTransactionPtr>& t) { self->onTransactions(t); });
        }
        const Value& ids = os::Bundle::main().objectForInfoDictionaryKey("productids");
        if (ids.getType() != Value::Type::VECTOR) {
            log("appstore error : productids not config in info.plist");
            return;
        }
        std::vector<std::string> list;
        for (const Value& v : ids.asValueVector()) list.push_back(ext::describe(v));
        self->requestProducts(list);
    });
}

void AppStoreUtils::initChargeList(ValueMap& args) {
    AppStoreUtils* self = getInstance();
    std::string all;
    if (!shell::textArg(args, "allProducts", all)) {
        log("appstore error : productids not config in info.plist");
        return;
    }
    self->_luaAllProducts = splitAt(all, '@');
    self->_hasLuaProducts = true;
    // A payment waiting for the product list keeps its place.
    std::function<void()> waiting = std::move(self->_initcallback);
    self->_initcallback = [waiting] {
        log("initChargeList complete");
        if (waiting) waiting();
    };
    self->requestProducts(self->_luaAllProducts);
}

void AppStoreUtils::requestProducts(const std::vector<std::string>& ids) {
    os::AppStore::shared().requestProducts(
        ids,
        [this](const std::vector<os::StoreProduct>& products, const std::vector<std::string>&) {
            onProducts(products);
        },
        [this](int code) { onProductsFailed(code); });
}

void AppStoreUtils::onProducts(const std::vector<os::StoreProduct>& products) {
    shell::guarded("productsRequest", [&] {
        _allProducts = products;
        _hasProducts = true;
        for (const auto& p : _allProducts) {
            log("price = %s", p.price.c_str());
            log("currencyCode = %s", p.currencyCode.c_str());
            log("productIdentifier = %s", p.identifier.c_str());
        }
        log("products len = %d", static_cast<int>(_allProducts.size()));
        if (!_allProducts.empty() && _initcallback) {
            auto callback = std::move(_initcallback);
            _initcallback = nullptr;
            callback();
        } else if (_payAwaitsProducts) {
            // No product came back: the payment cannot go on, and the
            // script must hear so rather than wait for ever.
            _initcallback = nullptr;
            noProFail();
        }
    });
}

void AppStoreUtils::onProductsFailed(int code) {
    log("appstore: product request failed (%d)", code);
    if (_payAwaitsProducts) {
        _initcallback = nullptr;
        noProFail();
    }
}

const os::StoreProduct* AppStoreUtils::product(const std::string& id) const {
    for (const auto& p : _allProducts)
        if (p.identifier == id) return &p;
    return nullptr;
}

// ---- payments ----

void AppStoreUtils::appStorePay(ValueMap& args) {
    AppStoreUtils* self = getInstance();
    shell::guarded("appStorePay", [&] {
        if (self->_paycallback != 0) {
            // One payment at a time; this call will never be answered, so
            // its functions are let go.
            shell::release(shell::intArg(args, "paycallback"));
            if (shell::hasArg(args, "FBLoggerInitiatedCheckout_CallBack"))
                shell::release(shell::intArg(args, "FBLoggerInitiatedCheckout_CallBack"));
            return;
        }
        self->_paycallback = shell::intArg(args, "paycallback");
        self->_payProductId = field(args, "productId");
        self->_payOrderText.clear();
        self->startPay(args);
    });
}

void AppStoreUtils::startPay(const ValueMap& args) {
    if (!os::AppStore::shared().canMakePayments()) {
        log("appstore: payments are not allowed");
        noProFail();
        return;
    }
    if (_hasProducts) {
        pay(args);
        return;
    }
    if (!_hasLuaProducts) {
        log("appstore error : productids not config in info.plist");
        noProFail();
        return;
    }
    ValueMap copy = args;
    _payAwaitsProducts = true;
    _initcallback = [this, copy] { pay(copy); };
    requestProducts(_luaAllProducts);
}

void AppStoreUtils::pay(const ValueMap& args) {
    _payAwaitsProducts = false;
    shell::guarded("pay", [&] {
        std::string orderId, productId;
        if (!shell::textArg(args, "orderId", orderId) || !shell::textArg(args, "productId", productId)) {
            noProFail();
            return;
        }
        const os::StoreProduct* p = product(productId);
        if (!p) {
            noProFail();
            return;
        }
        std::string orderText =
            ext::jsonObject({{"orderId", orderId}, {"price", p->price}, {"currency", p->currencyCode}});
        os::StorePayment payment;
        payment.productIdentifier = productId;
        payment.applicationUsername = orderText;
        payment.hasApplicationUsername = true;
        _payProductId = productId;
        _payOrderText = orderText;
        UserDefault* defaults = UserDefault::getInstance();
        defaults->setStringForKey(productId.c_str(), orderText);
        defaults->flush();
        std::string totalPrice = p->price, currency = p->currencyCode;
        os::AppStore::shared().addPayment(payment);
        if (shell::hasArg(args, "FBLoggerInitiatedCheckout_CallBack")) {
            shell::answerAndRelease(shell::intArg(args, "FBLoggerInitiatedCheckout_CallBack"),
                                    ext::jsonObject({{"totalPrice", totalPrice}, {"currency", currency}}));
        }
    });
}

void AppStoreUtils::answerPayment(const std::string& text) {
    int id = _paycallback;
    _paycallback = 0;
    _payProductId.clear();
    _payOrderText.clear();
    _payAwaitsProducts = false;
    shell::answerAndRelease(id, text);
}

void AppStoreUtils::noProFail() {
    if (_paycallback != 0) answerPayment(kFailureText);
}

bool AppStoreUtils::belongsToPayment(const os::StoreTransaction& t) const {
    if (_paycallback == 0 || _payAwaitsProducts || _payOrderText.empty()) return false;
    if (!t.hasPayment || t.payment.productIdentifier != _payProductId) return false;
    return !t.payment.hasApplicationUsername || t.payment.applicationUsername == _payOrderText;
}

// ---- the transaction observer ----

void AppStoreUtils::onTransactions(const std::vector<os::StoreTransactionPtr>& transactions) {
    log("updatedTransactions counts = %d", static_cast<int>(transactions.size()));
    for (const auto& t : transactions) {
        switch (t->state) {
            case os::TransactionState::Purchasing:
                log("SKPaymentTransactionStatePurchasing");
                break;
            case os::TransactionState::Purchased:
                log("SKPaymentTransactionStatePurchased");
                dealTransaction(t);
                break;
            case os::TransactionState::Failed:
                log("SKPaymentTransactionStateFailed");
                dealFailTransaction(t);
                break;
            case os::TransactionState::Restored:
                // Finished only when the scripts confirm delivery, like a purchase.
                log("SKPaymentTransactionStateRestored");
                dealTransaction(t);
                break;
            case os::TransactionState::Deferred:
                // Waiting for approval: nothing is paid yet, so there is no
                // receipt; the store reports the outcome later.
                log("SKPaymentTransactionStateDeferred");
                if (belongsToPayment(*t)) answerPayment(kFailureText);
                break;
        }
    }
}

bool AppStoreUtils::dealTransaction(const os::StoreTransactionPtr& t) {
    bool recorded = false;
    bool mine = belongsToPayment(*t);
    shell::guarded("dealTransaction", [&] {
        if (!t->hasPayment) {
            log("payment == nil");
            return;
        }
        const std::string productId = t->payment.productIdentifier;
        std::optional<ValueMap> info;
        if (t->payment.hasApplicationUsername) {
            info = ext::toDict(t->payment.applicationUsername);
        } else {
            std::string stored = UserDefault::getInstance()->getStringForKey(productId.c_str());
            if (!stored.empty()) {
                info = ext::toDict(stored);
            } else if (const os::StoreProduct* p = product(productId)) {
                info = ext::toDict(
                    ext::jsonObject({{"orderId", "1"}, {"price", p->price}, {"currency", p->currencyCode}}));
            } else {
                info = ext::toDict(ext::jsonObject({{"orderId", "1"}, {"price", "1"}, {"currency", "1"}}));
                _notConsumerProductIds.push_back(productId);
            }
        }
        if (!info) return;
        std::string currency, orderId, price;
        if (!shell::textArg(*info, "currency", currency) || !shell::textArg(*info, "orderId", orderId) ||
            !shell::textArg(*info, "price", price))
            return;
        std::string path = os::AppStore::shared().receiptPath();
        if (path.empty()) return;
        std::string held;
        if (!os::readWholeFile(path, "AppStoreUtils", &held)) {
            auto it = std::find(_notConsumerProductIds.begin(), _notConsumerProductIds.end(), productId);
            if (it != _notConsumerProductIds.end()) _notConsumerProductIds.erase(it);
            return;
        }
        ext::Bytes bytes(held.begin(), held.end());
        std::string receipt = ext::base64Encode(bytes);
        if (receipt.empty()) return;

        std::string text = ext::jsonObject({{"orderId", orderId},
                                            {"receipt", receipt},
                                            {"currency", currency},
                                            {"price", price},
                                            {"productId", productId}});
        auto same = std::find_if(_pending.begin(), _pending.end(),
                                 [&](const Pending& p) { return p.transaction->identifier == t->identifier; });
        if (same != _pending.end()) {
            same->transaction = t;
            same->receipt = text;
        } else {
            _pending.push_back(Pending{productId, t, text});
        }
        recorded = true;
        if (mine) answerPayment(text);
    });
    // The transaction stays in the queue and comes back at the next launch;
    // the waiting script hears of the failure now instead of never.
    if (!recorded && mine && _paycallback != 0) answerPayment(kFailureText);
    return recorded;
}

void AppStoreUtils::dealFailTransaction(const os::StoreTransactionPtr& t) {
    bool mine = belongsToPayment(*t);
    os::AppStore::shared().finishTransaction(t);
    if (mine) answerPayment(kFailureText);
}

// ---- pending receipts ----

void AppStoreUtils::appleConsumer(ValueMap& args) {
    AppStoreUtils* self = getInstance();
    shell::guarded("appleConsumer", [&] {
        std::string productId;
        if (!shell::textArg(args, "productId", productId)) {
            log("productId == nil");
            return;
        }
        auto it = std::find_if(self->_pending.begin(), self->_pending.end(),
                               [&](const Pending& p) { return p.productId == productId; });
        if (it == self->_pending.end()) return;
        Pending consumed = *it;
        self->_pending.erase(it);
        // The stored order text belongs to the last payment started; it goes
        // with the receipt it describes.
        UserDefault* defaults = UserDefault::getInstance();
        auto stored = ext::toDict(defaults->getStringForKey(productId.c_str()));
        auto receipt = ext::toDict(consumed.receipt);
        std::string storedOrder = stored ? field(*stored, "orderId") : std::string();
        std::string receiptOrder = receipt ? field(*receipt, "orderId") : std::string();
        bool others = std::any_of(self->_pending.begin(), self->_pending.end(),
                                  [&](const Pending& p) { return p.productId == productId; });
        if (!stored || storedOrder == receiptOrder || !others) {
            defaults->deleteValueForKey(productId.c_str());
            defaults->flush();
        }
        os::AppStore::shared().finishTransaction(consumed.transaction);
    });
}

void AppStoreUtils::getNotSpendingPurchase(ValueMap& args) {
    AppStoreUtils* self = getInstance();
    shell::guarded("getNotSpendingPurchase", [&] {
        int id = shell::intArg(args, "paycallback");
        if (!self->_pending.empty()) {
            log("getNotSpendingPurchase count = %d", static_cast<int>(self->_pending.size()));
            std::vector<std::string> receipts;
            for (const auto& p : self->_pending) receipts.push_back(p.receipt);
            for (const auto& r : receipts) shell::answer(id, r);
        }
        shell::release(id);
    });
}

std::string AppStoreUtils::isNotSpendedWithProductId(ValueMap& args) {
    AppStoreUtils* self = getInstance();
    std::string productId;
    if (!shell::textArg(args, "productId", productId)) return "false";
    for (const auto& p : self->_pending)
        if (p.productId == productId) return "true";
    return "false";
}

void AppStoreUtils::dealNotConsumerOrder(ValueMap&) {
    AppStoreUtils* self = getInstance();
    shell::guarded("dealNotConsumerOrder", [&] {
        std::vector<std::string> filled;
        for (auto& p : self->_pending) {
            bool unpriced = std::find(self->_notConsumerProductIds.begin(), self->_notConsumerProductIds.end(),
                                      p.productId) != self->_notConsumerProductIds.end();
            const os::StoreProduct* known = self->product(p.productId);
            if (!unpriced || !known) continue;
            auto dict = ext::toDict(p.receipt);
            if (!dict) continue;
            (*dict)["price"] = Value(known->price);
            (*dict)["currency"] = Value(known->currencyCode);
            if (auto text = ext::toJsonString(*dict)) p.receipt = *text;
            filled.push_back(p.productId);
        }
        for (const auto& id : filled) {
            auto& ids = self->_notConsumerProductIds;
            ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end());
        }
        std::vector<std::string> receipts;
        for (const auto& p : self->_pending) receipts.push_back(p.receipt);
        for (const auto& r : receipts)
            LuaObjcBridge::callLuaGlobalFunctionWithString("G_AppleConsumerCallFunc", r.c_str());
    });
}

}  // namespace cairn
