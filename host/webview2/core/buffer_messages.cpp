#include "host/webview2/core/buffer_messages.h"

#include "storage/win/win_calls.h"

namespace praxora::webview2 {

namespace {

std::string Letter(BufferAccess status) {
    return std::string(1, buffer_protocol::LetterOf(status));
}

}  // namespace

std::string BufferDocumentScript(const std::string& token) {
    // Everything the listener calls is taken now, before any script of the page runs:
    // the page may later redefine globals and prototypes without reaching it. Frames
    // have no buffer of ours. The listener is the first one, in the capture phase, so
    // no listener of the page runs before it. Should the engine's event not be a
    // MessageEvent, its own data property is read instead.
    return std::string(
               "(function(){'use strict';"
               "var w=window.chrome&&window.chrome.webview;"
               "if(!w||window!==window.top)return;"
               "var apply=Reflect.apply,post=w.postMessage,listen=w.addEventListener,"
               "byId=Document.prototype.getElementById,doc=document,"
               "value=Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype,'value'),"
               "nodeName=Object.getOwnPropertyDescriptor(Node.prototype,'nodeName').get,"
               "data=Object.getOwnPropertyDescriptor(MessageEvent.prototype,'data').get,"
               "indexOf=String.prototype.indexOf,slice=String.prototype.slice;"
               "function answer(id,letter,text){apply(post,w,['") +
           token +
           ":'+id+':'+letter+text]);}"
           "apply(listen,w,['message',function(event){"
           "var m;try{m=apply(data,event,[]);}catch(x){m=event.data;}"
           "if(typeof m!=='string'||m[0]!=='P')return;"
           "var op=m[1],colon=apply(indexOf,m,[':']);if(colon<2)return;"
           "var id=apply(slice,m,[2,colon]);"
           "var e=apply(byId,doc,['" +
           buffer_protocol::ElementId() +
           "']);"
           "if(!e){answer(id,'" +
           Letter(BufferAccess::NoElement) +
           "','');return;}"
           "if(apply(nodeName,e,[])!=='TEXTAREA'){answer(id,'" +
           Letter(BufferAccess::NotTextArea) +
           "','');return;}"
           "if(op==='r'){answer(id,'" +
           Letter(BufferAccess::Done) +
           "',apply(value.get,e,[]));}"
           "else if(op==='w'){apply(value.set,e,[apply(slice,m,[colon+1])]);answer(id,'" +
           Letter(BufferAccess::Done) +
           "','');}"
           "},true]);"
           // Keys with Ctrl or Alt that the page left alone go to the host too, whose menu
           // keys they may be: the engine keeps every key from the window. AltGr (which
           // reports Ctrl and Alt) types characters.
           "var defaultPrevented=Object.getOwnPropertyDescriptor(Event.prototype,"
           "'defaultPrevented').get,keys=KeyboardEvent.prototype,"
           "modifier=keys.getModifierState,"
           "ctrl=Object.getOwnPropertyDescriptor(keys,'ctrlKey').get,"
           "alt=Object.getOwnPropertyDescriptor(keys,'altKey').get,"
           "shift=Object.getOwnPropertyDescriptor(keys,'shiftKey').get,"
           "keyCode=Object.getOwnPropertyDescriptor(keys,'keyCode').get;"
           "apply(EventTarget.prototype.addEventListener,window,['keydown',function(event){"
           "if(apply(defaultPrevented,event,[])||apply(modifier,event,['AltGraph']))return;"
           "var c=apply(ctrl,event,[]),a=apply(alt,event,[]);if(!c&&!a)return;"
           "apply(post,w,['" +
           token +
           ":K:'+(c?'c':'')+(a?'a':'')+(apply(shift,event,[])?'s':'')+':'"
           "+apply(keyCode,event,[])]);"
           "},false]);"
           "})();";
}

std::wstring BufferReadRequest(const std::string& id) {
    return L"Pr" + win::Widen(id) + L":";
}

std::wstring BufferWriteRequest(const std::string& id, std::string_view text) {
    return L"Pw" + win::Widen(id) + L":" + win::Widen(std::string(text));
}

std::optional<BufferReply> ParseBufferReply(std::wstring_view message, const std::string& token) {
    const std::wstring prefix = win::Widen(token) + L":";
    if (token.empty() || message.substr(0, prefix.size()) != prefix) {
        return std::nullopt;
    }
    message.remove_prefix(prefix.size());
    const size_t colon = message.find(L':');
    if (colon == std::wstring_view::npos || colon == 0 || colon + 1 >= message.size()) {
        return std::nullopt;
    }
    BufferReply reply;
    reply.id = win::Narrow(std::wstring(message.substr(0, colon)));
    const wchar_t letter = message[colon + 1];
    reply.status = letter < 0x80 ? buffer_protocol::StatusOfLetter(static_cast<char>(letter))
                                 : BufferAccess::Failed;
    const std::wstring_view value = message.substr(colon + 2);
    // The value ends at its first NUL, as every text crossing the buffer does.
    reply.text = win::Narrow(std::wstring(value.substr(0, value.find(L'\0'))));
    return reply;
}

}  // namespace praxora::webview2

namespace praxora::webview2 {

std::optional<HostKey> ParseHostKey(std::wstring_view message, const std::string& token) {
    const std::wstring prefix = win::Widen(token) + L":K:";
    if (token.empty() || message.substr(0, prefix.size()) != prefix) {
        return std::nullopt;
    }
    message.remove_prefix(prefix.size());
    const size_t colon = message.find(L':');
    if (colon == std::wstring_view::npos || colon + 1 >= message.size()) {
        return std::nullopt;
    }
    HostKey key;
    for (const wchar_t flag : message.substr(0, colon)) {
        key.ctrl = key.ctrl || flag == L'c';
        key.alt = key.alt || flag == L'a';
        key.shift = key.shift || flag == L's';
    }
    int code = 0;
    for (const wchar_t digit : message.substr(colon + 1)) {
        if (digit < L'0' || digit > L'9' || code > 0xffff) {
            return std::nullopt;
        }
        code = code * 10 + (digit - L'0');
    }
    if (!key.ctrl && !key.alt) {
        return std::nullopt;
    }
    key.virtualKey = code;
    return key;
}

}  // namespace praxora::webview2
