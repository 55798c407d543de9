/*
 * Helpers that query the JSON dump of a laid-out widget tree, so tests can check what was drawn
 * without touching the node types. One recursive walk does the searching, and the name and type
 * lookups are filters over it. The text, symbol and canvas-step helpers build on the type lookup
 * in turn. An absent match gives an empty result, so code that takes front() needs the node to be
 * there.
 */
#pragma once

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QRectF>

#include <functional>
#include <vector>

// Reading a render-tree dump: the nodes that match, depth first.
inline void collectNodes(const QJsonObject& node, const std::function<bool(const QJsonObject&)>& match,
                         std::vector<QJsonObject>& out)
{
    // Testing a node before its children puts parents ahead of descendants, so the first result is
    // the outermost, earliest match. A missing "children" key reads as an empty array and ends the
    // recursion.
    if (match(node)) out.push_back(node);
    for (const auto child : node.value(QStringLiteral("children")).toArray())
        collectNodes(child.toObject(), match, out);
}

inline std::vector<QJsonObject> nodesNamed(const QJsonObject& root, const QString& name)
{
    std::vector<QJsonObject> out;
    collectNodes(
        root, [&](const QJsonObject& n) { return n.value(QStringLiteral("name")).toString() == name; }, out);
    return out;
}

inline std::vector<QJsonObject> nodesOfType(const QJsonObject& root, const QString& type)
{
    std::vector<QJsonObject> out;
    collectNodes(
        root, [&](const QJsonObject& n) { return n.value(QStringLiteral("type")).toString() == type; }, out);
    return out;
}

// The texts shown, in order.
inline QStringList textsOf(const QJsonObject& root)
{
    QStringList out;
    for (const QJsonObject& n : nodesOfType(root, QStringLiteral("text")))
        out << n.value(QStringLiteral("text")).toString();
    return out;
}

inline QStringList symbolsOf(const QJsonObject& root)
{
    QStringList out;
    for (const QJsonObject& n : nodesOfType(root, QStringLiteral("symbol")))
        out << n.value(QStringLiteral("symbol")).toString();
    return out;
}

// The canvas steps of a role, with their rects and colours.
inline std::vector<QJsonObject> opsWithRole(const QJsonObject& root, const QString& role)
{
    std::vector<QJsonObject> out;
    for (const QJsonObject& canvas : nodesOfType(root, QStringLiteral("canvas")))
        for (const auto op : canvas.value(QStringLiteral("ops")).toArray())
            if (op.toObject().value(QStringLiteral("role")).toString() == role) out.push_back(op.toObject());
    return out;
}

inline QRectF rectOf(const QJsonObject& node)
{
    // The order is x, y, width, height. A missing entry reads as 0, so a node without a rect gives
    // an empty rectangle at the origin.
    const QJsonArray r = node.value(QStringLiteral("rect")).toArray();
    return QRectF(r.at(0).toDouble(), r.at(1).toDouble(), r.at(2).toDouble(), r.at(3).toDouble());
}
