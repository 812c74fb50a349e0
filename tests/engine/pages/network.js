// Tries every kind of request the engine can make against a server on loopback.
// window.ended names the attempts that have ended, allowed or refused: a request that
// reached the server did so before its attempt ended. A refused frame and a beacon tell
// nothing of their end.
function tryEveryRequest(base) {
  window.ended = [];
  const ends = (kind) => () => { window.ended.push(kind); };
  const guard = (kind, f) => { try { f(ends(kind)); } catch (e) { ends(kind)(); } };
  guard('fetch', (settle) => fetch(base + '/fetch').then(settle, settle));
  guard('xhr', (settle) => {
    const xhr = new XMLHttpRequest();
    xhr.onloadend = settle;
    xhr.open('GET', base + '/xhr');
    xhr.send();
  });
  guard('image', (settle) => {
    const img = new Image();
    img.onload = img.onerror = settle;
    img.src = base + '/image.png';
    document.body.appendChild(img);
  });
  guard('style', (settle) => {
    const link = document.createElement('link');
    link.rel = 'stylesheet';
    link.onload = link.onerror = settle;
    link.href = base + '/style.css';
    document.head.appendChild(link);
  });
  guard('frame', () => {
    const frame = document.createElement('iframe');
    frame.src = base + '/frame.html';
    document.body.appendChild(frame);
  });
  guard('socket', (settle) => {
    const socket = new WebSocket(base.replace('http:', 'ws:') + '/socket');
    socket.onerror = socket.onclose = settle;
  });
  try { navigator.sendBeacon(base + '/beacon', 'x'); } catch (e) { /* blocked is fine */ }
}

function navigateAway(base) {
  window.location.href = base + '/away.html';
}

function logPatientText(marker) {
  console.log(marker);
  console.error(marker);
  console.warn(marker);
}
