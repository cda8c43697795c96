"""Variants of examples/zbank.xml that the browser tests draw: its first
step with node 2 replaced by other nodes made from it."""


def with_calls(text, make_calls):
    """The example's text with node 2 of its first step replaced by the
    nodes make_calls(node 2's element) returns, the step's NodeTotal
    counting them."""
    old_total = "<NodeTotal>4</NodeTotal>"
    total = text.index(old_total)
    start = text.rindex("<Node>", 0, text.index("<Id>2</Id>", total))
    end = text.index("</Node>", start) + len("</Node>\n")
    calls = make_calls(text[start:end])
    indent = text[text.rindex("\n", 0, start) + 1:start]
    text = text[:start] + indent.join(calls) + text[end:]
    return (text[:total] + "<NodeTotal>%d</NodeTotal>" % (3 + len(calls)) +
            text[total + len(old_total):])
