// Store purchases driven from Lua through the bridge against the store
// stand-in: buying, cancelling, failing, restarting with a pending order,
// consuming, and the cases that must never wedge the store or lose a
// receipt.

#include "Ext.h"
#include "ServicesTestSupport.h"
#include "TestSupport.h"

namespace cairn {
namespace servicetest {
namespace {

class StoreTest : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        os::AppStoreTesting::addProduct({"gem.small", "0.99", "USD"});
        os::AppStoreTesting::addProduct({"gem.big", "4.99", "USD"});
        run("function pay(order, product, extra)\n"
            "  local t = {paycallback = cb('pay'), orderId = order, productId = product}\n"
            "  if extra then t.FBLoggerInitiatedCheckout_CallBack = cb('checkout') end\n"
            "  call('AppStoreUtils', 'appStorePay', t)\n"
            "end\n"
            "function pending(p) return call('AppStoreUtils', 'isNotSpendedWithProductId', {productId = p}) end\n"
            "function consume(p) call('AppStoreUtils', 'appleConsumer', {productId = p}) end\n"
            "function G_AppleConsumerCallFunc(t) answers[#answers + 1] = 'global=' .. t end");
    }
    os::AppStore& store() { return os::AppStore::shared(); }
    void launch() {
        AppStoreUtils::initAppStore();
        pump();
    }
    // As after the app was closed and opened again.
    void relaunch() {
        AppStoreUtils::destroyInstance();
        os::AppStoreTesting::relaunch();
        UserDefault::destroyInstance();
        pump();
        launch();
    }
    std::string receipt() {
        const std::string file = test::readFile(store().receiptPath());
        return ext::base64Encode(ext::Bytes(file.begin(), file.end()));
    }
    std::string receiptText(const std::string& order, const std::string& product, const std::string& price,
                            const std::string& currency = "USD") {
        return ext::jsonObject({{"orderId", order},
                                {"receipt", receipt()},
                                {"currency", currency},
                                {"price", price},
                                {"productId", product}});
    }
    std::string storedOrder(const char* product) { return UserDefault::getInstance()->getStringForKey(product); }
};

TEST_F(StoreTest, BuyThenConsume) {
    launch();
    run("pay('order-1', 'gem.small', true)");
    // The checkout answer comes at once, the receipt once the store is done.
    EXPECT_EQ(takeAnswers(), "checkout={\"totalPrice\":\"0.99\",\"currency\":\"USD\"}");
    EXPECT_EQ(storedOrder("gem.small"), "{\"orderId\":\"order-1\",\"price\":\"0.99\",\"currency\":\"USD\"}");
    pump();
    EXPECT_EQ(takeAnswers(), "pay=" + receiptText("order-1", "gem.small", "0.99"));
    EXPECT_EQ(eval("pending('gem.small')"), "true");
    EXPECT_EQ(eval("pending('gem.big')"), "false");
    EXPECT_EQ(eval("call('AppStoreUtils', 'isNotSpendedWithProductId', {})"), "false");
    ASSERT_EQ(store().transactions().size(), 1u) << "unfinished until delivery is confirmed";

    run("consume('gem.small')");
    EXPECT_EQ(eval("pending('gem.small')"), "false");
    EXPECT_TRUE(store().transactions().empty());
    EXPECT_EQ(storedOrder("gem.small"), "");
    // Paying again works: the first payment left the service idle.
    run("pay('order-2', 'gem.big')");
    pump();
    EXPECT_EQ(takeAnswers(), "pay=" + receiptText("order-2", "gem.big", "4.99"));
}

TEST_F(StoreTest, OrderIdsWithQuotesStayValidJson) {
    launch();
    run("pay('a\"b\\\\c', 'gem.small')");
    pump();
    std::string answer = eval("answers[1]");
    auto dict = ext::toDict(answer.substr(4));
    ASSERT_TRUE(dict.has_value()) << answer;
    EXPECT_EQ((*dict)["orderId"].asString(), "a\"b\\c");
}

TEST_F(StoreTest, FailuresAnswerOnceAndLeaveTheStoreUsable) {
    launch();
    // Table of outcomes: cancelled, failed, deferred for approval.
    const os::AppStoreTesting::Outcome outcomes[] = {
        os::AppStoreTesting::Outcome::Cancel, os::AppStoreTesting::Outcome::Fail, os::AppStoreTesting::Outcome::Defer};
    for (auto o : outcomes) {
        os::AppStoreTesting::queueOutcome(o);
        run("pay('o', 'gem.small')");
        pump();
        EXPECT_EQ(takeAnswers(), "pay={\"orderId\":\"0\"}") << static_cast<int>(o);
        EXPECT_EQ(eval("pending('gem.small')"), "false") << "no receipt for an unpaid purchase";
    }
    // Failed ones are finished; the deferred one waits in the queue.
    ASSERT_EQ(store().transactions().size(), 1u);
    EXPECT_EQ(store().transactions()[0]->state, os::TransactionState::Deferred);

    // An unknown product, payments switched off, a missing order id: each
    // answers the failure text instead of blocking every later payment.
    run("pay('o', 'gem.unknown')");
    os::AppStoreTesting::setCanMakePayments(false);
    run("pay('o', 'gem.small')");
    os::AppStoreTesting::setCanMakePayments(true);
    run("call('AppStoreUtils', 'appStorePay', {paycallback = cb('pay'), productId = 'gem.small'})");
    pump();
    EXPECT_EQ(takeAnswers(), "pay={\"orderId\":\"0\"}\npay={\"orderId\":\"0\"}\npay={\"orderId\":\"0\"}");

    // The approval arrives later: the receipt waits for the scripts.
    os::AppStoreTesting::updateTransaction(store().transactions()[0]->identifier, os::TransactionState::Purchased);
    pump();
    EXPECT_EQ(answerCount(), 0);
    EXPECT_EQ(eval("pending('gem.small')"), "true");
    run("pay('next', 'gem.big')");
    pump();
    EXPECT_EQ(takeAnswers(), "pay=" + receiptText("next", "gem.big", "4.99"));
}

TEST_F(StoreTest, SecondPaymentWhileOneIsRunningIsIgnored) {
    launch();
    os::AppStoreTesting::queueOutcome(os::AppStoreTesting::Outcome::Hold);
    run("pay('first', 'gem.small')\n"
        "call('AppStoreUtils', 'appStorePay', {paycallback = cb('second'), orderId = 'x', productId = 'gem.big'})");
    pump();
    EXPECT_EQ(answerCount(), 0);
    ASSERT_EQ(store().transactions().size(), 1u);
    os::AppStoreTesting::updateTransaction(store().transactions()[0]->identifier, os::TransactionState::Purchased);
    pump();
    EXPECT_EQ(takeAnswers(), "pay=" + receiptText("first", "gem.small", "0.99"));
}

TEST_F(StoreTest, AnotherTransactionFinishingDoesNotAnswerTheRunningPayment) {
    // Left unfinished by an earlier run, still being processed by the store.
    auto old = os::AppStoreTesting::addUnfinishedTransaction({"gem.big", "", false}, os::TransactionState::Purchasing);
    launch();
    os::AppStoreTesting::queueOutcome(os::AppStoreTesting::Outcome::Hold);
    run("pay('mine', 'gem.small')");
    pump();
    os::AppStoreTesting::updateTransaction(old->identifier, os::TransactionState::Purchased);
    pump();
    EXPECT_EQ(answerCount(), 0) << "the old purchase is not this payment's receipt";
    EXPECT_EQ(eval("pending('gem.big')"), "true");
    os::AppStoreTesting::updateTransaction(store().transactions()[1]->identifier, os::TransactionState::Purchased);
    pump();
    EXPECT_EQ(takeAnswers(), "pay=" + receiptText("mine", "gem.small", "0.99"));
}

TEST_F(StoreTest, TwoPurchasesOfOneProductKeepBothReceipts) {
    launch();
    run("pay('one', 'gem.small')");
    pump();
    std::string first = receiptText("one", "gem.small", "0.99");
    run("pay('two', 'gem.small')");
    pump();
    std::string second = receiptText("two", "gem.small", "0.99");
    EXPECT_EQ(takeAnswers(), "pay=" + first + "\npay=" + second);

    run("call('AppStoreUtils', 'getNotSpendingPurchase', {paycallback = cb('left')})");
    EXPECT_EQ(takeAnswers(), "left=" + first + "\nleft=" + second) << "one call per receipt";

    run("consume('gem.small')");
    EXPECT_EQ(eval("pending('gem.small')"), "true");
    EXPECT_EQ(storedOrder("gem.small"), "{\"orderId\":\"two\",\"price\":\"0.99\",\"currency\":\"USD\"}")
        << "the order text of the later payment stays";
    run("consume('gem.small')");
    EXPECT_EQ(eval("pending('gem.small')"), "false");
    EXPECT_EQ(storedOrder("gem.small"), "");
    EXPECT_TRUE(store().transactions().empty());
}

TEST_F(StoreTest, RestartWithAPendingOrder) {
    launch();
    run("pay('before-close', 'gem.big')");
    pump();
    std::string answered = takeAnswers();
    relaunch();
    // The store reports the unfinished purchase again; nobody is paying, so
    // it becomes a pending receipt without an answer.
    EXPECT_EQ(answerCount(), 0);
    EXPECT_EQ(eval("pending('gem.big')"), "true");
    run("call('AppStoreUtils', 'getNotSpendingPurchase', {paycallback = cb('left')})");
    EXPECT_EQ("pay=" + takeAnswers().substr(5), answered);

    run("call('AppStoreUtils', 'dealNotConsumerOrder', {})");
    EXPECT_EQ(takeAnswers(), "global=" + receiptText("before-close", "gem.big", "4.99"));
    EXPECT_EQ(eval("pending('gem.big')"), "true") << "a replay is not a delivery";
    run("consume('gem.big')");
    EXPECT_TRUE(store().transactions().empty());
    relaunch();
    EXPECT_EQ(eval("pending('gem.big')"), "false");
}

TEST_F(StoreTest, ReplayWithoutOrderInformation) {
    // An unfinished purchase without its order text, of a product the
    // launch does not know yet: "1" stands in until the product is known.
    os::AppStoreTesting::addUnfinishedTransaction({"gem.extra", "", false}, os::TransactionState::Purchased);
    launch();
    run("call('AppStoreUtils', 'getNotSpendingPurchase', {paycallback = cb('left')})");
    EXPECT_EQ(takeAnswers(), "left=" + receiptText("1", "gem.extra", "1", "1"));

    os::AppStoreTesting::addProduct({"gem.extra", "9.99", "EUR"});
    run("call('AppStoreUtils', 'initChargeList', {allProducts = 'gem.small@gem.extra'})");
    pump();
    run("call('AppStoreUtils', 'dealNotConsumerOrder', {})");
    std::string replayed = takeAnswers();
    ASSERT_EQ(replayed.rfind("global=", 0), 0u) << replayed;
    auto dict = ext::toDict(replayed.substr(7));
    ASSERT_TRUE(dict.has_value()) << replayed;
    EXPECT_EQ((*dict)["price"].asString(), "9.99");
    EXPECT_EQ((*dict)["currency"].asString(), "EUR");
    EXPECT_EQ((*dict)["orderId"].asString(), "1");

    // With the stored order text the replay takes its order id from there.
    UserDefault::getInstance()->setStringForKey("gem.small",
                                                "{\"orderId\":\"kept\",\"price\":\"0.99\",\"currency\":\"USD\"}");
    os::AppStoreTesting::addUnfinishedTransaction({"gem.small", "", false}, os::TransactionState::Purchased);
    relaunch();
    run("call('AppStoreUtils', 'getNotSpendingPurchase', {paycallback = cb('left')})");
    EXPECT_NE(takeAnswers().find("left=" + receiptText("kept", "gem.small", "0.99")), std::string::npos);
}

TEST_F(StoreTest, PaymentBeforeTheProductsAreKnown) {
    // A bundle without "productids": the payment asks for the scripts'
    // product list.
    bundle.write("Info.plist", plistWith(""));
    os::Bundle::setMainBundlePath(bundle.path());
    launch();
    run("call('AppStoreUtils', 'initChargeList', {allProducts = 'gem.small@gem.big'})");
    run("pay('early', 'gem.big')");
    pump();
    EXPECT_EQ(takeAnswers(), "pay=" + receiptText("early", "gem.big", "4.99"));

    // A product request that fails, or finds nothing, answers the failure.
    relaunch();
    run("call('AppStoreUtils', 'initChargeList', {allProducts = 'gem.nothing'})");
    run("pay('lost', 'gem.nothing')");
    pump();
    EXPECT_EQ(takeAnswers(), "pay={\"orderId\":\"0\"}");
    relaunch();
    os::AppStoreTesting::setProductRequestsFail(true);
    run("call('AppStoreUtils', 'initChargeList', {allProducts = 'gem.small'})");
    pump();
    run("pay('offline', 'gem.small')");
    pump();
    EXPECT_EQ(takeAnswers(), "pay={\"orderId\":\"0\"}");
}

TEST_F(StoreTest, MissingReceiptAnswersTheFailure) {
    launch();
    os::AppStoreTesting::queueOutcome(os::AppStoreTesting::Outcome::Hold);
    run("pay('r', 'gem.small')");
    pump();
    // The stand-in writes a receipt on purchase; it is gone before the
    // service reads it.
    std::string id = store().transactions()[0]->identifier;
    os::AppStoreTesting::updateTransaction(id, os::TransactionState::Purchased);
    os::AppStoreTesting::removeReceipt();
    pump();
    EXPECT_EQ(takeAnswers(), "pay={\"orderId\":\"0\"}");
    EXPECT_EQ(store().transactions().size(), 1u) << "the purchase comes back at the next launch";
}

TEST_F(StoreTest, LaunchWithoutProductIdsIsLogged) {
    bundle.write("Info.plist", plistWith(""));
    os::Bundle::setMainBundlePath(bundle.path());
    test::LogCapture logs;
    launch();
    EXPECT_TRUE(logs.contains("appstore error : productids not config in info.plist"));
}

}  // namespace
}  // namespace servicetest
}  // namespace cairn
