// The table of methods the automation server answers: a name, its overloads, and for each a
// parameter list that decides from the JSON types whether a call fits. Adding a toolkit function
// is one line: methods.add<Result, Parameters...>("name", &function).
#pragma once

#include "Vel_AutomationExport.h"
#include "Vel_AutomationValues.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

namespace Vel_Automation {

class VEL_AUTOMATION_EXPORT Vel_AutomationMethods {
public:
    // False when the parameters do not fit this overload; nothing was called then.
    using Invoker = std::function<bool(const QJsonArray& params, QJsonValue& result)>;

    enum class Outcome { Done, UnknownMethod, WrongParameters };

    // Every method of the protocol: the toolkit's exported functions, version and screenshot.
    static const Vel_AutomationMethods& standard();

    template <class R, class... A> void add(const QString& name, R (*function)(A...)) {
        addOverload(name, signature<A...>(), [function](const QJsonArray& params, QJsonValue& out) {
            return invoke<R, A...>(function, params, out, std::index_sequence_for<A...>{});
        });
    }

    void addOverload(const QString& name, const QString& signature, Invoker invoker);

    bool has(const QString& name) const { return methods_.contains(name); }
    QStringList names() const { return methods_.keys(); }
    // "(text name, button button)" for each overload of `name`.
    QStringList signatures(const QString& name) const;

    // Runs the first overload of `name` that the parameters fit.
    Outcome call(const QString& name, const QJsonArray& params, QJsonValue& result) const;

private:
    struct Overload {
        QString signature;
        Invoker invoker;
    };

    template <class... A> static QString signature() {
        QStringList parts{QString::fromLatin1(Arg<std::decay_t<A>>::kName)...};
        return "(" + parts.join(", ") + ")";
    }

    template <class R, class... A, std::size_t... I>
    static bool invoke(R (*function)(A...), const QJsonArray& params, QJsonValue& out,
                       std::index_sequence<I...>) {
        if (params.size() != static_cast<int>(sizeof...(A)))
            return false;
        std::tuple<typename Arg<std::decay_t<A>>::Stored...> stored;
        bool fits = true;
        ((fits = fits &&
                 Arg<std::decay_t<A>>::read(params.at(static_cast<int>(I)), std::get<I>(stored))),
         ...);
        if (!fits)
            return false;
        if constexpr (std::is_void_v<R>) {
            function(Arg<std::decay_t<A>>::get(std::get<I>(stored))...);
            out = QJsonValue();
        } else {
            out = Result<std::decay_t<R>>::write(
                function(Arg<std::decay_t<A>>::get(std::get<I>(stored))...));
        }
        (void)stored;
        return true;
    }

    QMap<QString, QVector<Overload>> methods_;
};

} // namespace Vel_Automation
