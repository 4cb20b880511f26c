// The Java bridge: make an object by class name, call its methods by name with boxed arguments,
// receive calls through proxy interfaces. On the desktop the "Java classes" are stand-ins of
// our own registered by class name; they may answer on a thread of their own, and such answers
// reach the game only through the scene's main-thread queue (Scene::Post).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

namespace eng::java {

class Object;
class Proxy;
using Value = std::variant<std::monostate, bool, int, float, double, std::string, std::shared_ptr<Object>,
                           std::shared_ptr<Proxy>, std::vector<std::uint8_t>>;
using Args = std::vector<Value>;

// A Java object (or a class's static side).
class Object {
public:
    virtual ~Object() = default;
    virtual Value Call(const std::string& method, const Args& args) = 0;
    virtual std::string className() const = 0;
};

// A proxy implementing a Java interface on the game side; Java calls Invoke.
class Proxy {
public:
    explicit Proxy(std::string interfaceName) : iface_(std::move(interfaceName)) {}
    virtual ~Proxy() = default;
    virtual Value Invoke(const std::string& method, const Args& args) = 0;
    const std::string& interfaceName() const { return iface_; }

private:
    std::string iface_;
};

// A record of every call the game made through the bridge (tests read it).
struct CallRecord {
    std::string className, method;
    Args args;
};

class Bridge {
public:
    static Bridge& Get();
    using Factory = std::function<std::shared_ptr<Object>(const Args&)>;
    void RegisterClass(const std::string& className, Factory make, Factory statics = {});
    void UnregisterAll();
    // new ClassName(args); empty when the class is unknown (a warning is logged).
    std::shared_ptr<Object> New(const std::string& className, const Args& args = {});
    // The class's static side; empty when unknown.
    std::shared_ptr<Object> Static(const std::string& className);
    // The current activity (the game's window on the desktop).
    std::shared_ptr<Object> CurrentActivity();

    void Record(const std::string& cls, const std::string& method, const Args& args);
    std::vector<CallRecord> calls() const;
    void ClearCalls();

private:
    std::map<std::string, std::pair<Factory, Factory>> classes_;
    mutable std::mutex mu_;
    std::vector<CallRecord> calls_;
};

// Helpers to read boxed values.
inline bool AsBool(const Value& v) { return std::holds_alternative<bool>(v) && std::get<bool>(v); }
int AsInt(const Value& v);
float AsFloat(const Value& v);
std::string AsString(const Value& v);

}  // namespace eng::java
