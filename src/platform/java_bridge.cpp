// The Java bridge's class registry and call record.
#include "platform/java_bridge.h"

#include "platform/scene.h"

namespace eng::java {

// Maps class names to pairs of factories, one for instances and one for the static side, and keeps
// a log of calls. New logs the construction itself, while Activity logs each method call through
// Record. The mutex guards the log, not the class map.
Bridge& Bridge::Get() {
    static Bridge b;
    return b;
}

void Bridge::RegisterClass(const std::string& className, Factory make, Factory statics) {
    // Registering a name again replaces both factories.
    classes_[className] = {std::move(make), std::move(statics)};
}

void Bridge::UnregisterAll() { classes_.clear(); }

std::shared_ptr<Object> Bridge::New(const std::string& className, const Args& args) {
    // Recorded before the lookup, so a failed creation shows in the log too.
    Record(className, "<init>", args);
    auto it = classes_.find(className);
    if (it == classes_.end() || !it->second.first) {
        LogWarning("java class " + className + " is not available");
        return nullptr;
    }
    return it->second.first(args);
}

std::shared_ptr<Object> Bridge::Static(const std::string& className) {
    auto it = classes_.find(className);
    // A class registered without a statics factory ends here as well.
    if (it == classes_.end() || !it->second.second) {
        LogWarning("java class " + className + " is not available");
        return nullptr;
    }
    return it->second.second({});
}

namespace {
class Activity : public Object {
public:
    Value Call(const std::string& method, const Args& args) override {
        // Any method name is accepted; the empty Value returned reads as 0, false or "" through
        // the helpers.
        Bridge::Get().Record("android.app.Activity", method, args);
        return {};
    }
    std::string className() const override { return "android.app.Activity"; }
};
}  // namespace

std::shared_ptr<Object> Bridge::CurrentActivity() {
    static auto a = std::make_shared<Activity>();
    return a;
}

void Bridge::Record(const std::string& cls, const std::string& method, const Args& args) {
    std::lock_guard<std::mutex> lock(mu_);
    calls_.push_back({cls, method, args});
    // The 10001st entry drops the oldest 5000 and leaves 5001; trimming in bulk keeps the costly
    // shift rare.
    if (calls_.size() > 10000) calls_.erase(calls_.begin(), calls_.begin() + 5000);
}

std::vector<CallRecord> Bridge::calls() const {
    std::lock_guard<std::mutex> lock(mu_);
    // The copy is made under the lock, so the caller can walk it while other calls are recorded.
    return calls_;
}

void Bridge::ClearCalls() {
    std::lock_guard<std::mutex> lock(mu_);
    calls_.clear();
}

// Fractions are cut towards zero: 2.9 gives 2 and -2.9 gives -2.
int AsInt(const Value& v) {
    if (auto p = std::get_if<int>(&v)) return *p;
    if (auto p = std::get_if<float>(&v)) return int(*p);
    if (auto p = std::get_if<double>(&v)) return int(*p);
    if (auto p = std::get_if<bool>(&v)) return *p ? 1 : 0;
    return 0;
}
// Unlike AsInt, a bool is not converted: true gives 0.
float AsFloat(const Value& v) {
    if (auto p = std::get_if<float>(&v)) return *p;
    if (auto p = std::get_if<double>(&v)) return float(*p);
    if (auto p = std::get_if<int>(&v)) return float(*p);
    return 0;
}
// Numbers are not formatted as text; they give an empty string.
std::string AsString(const Value& v) {
    if (auto p = std::get_if<std::string>(&v)) return *p;
    return {};
}

}  // namespace eng::java
