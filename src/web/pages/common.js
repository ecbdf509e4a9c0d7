'use strict';
// What every page of the station shares: building elements from data (always as text, never as
// markup) and the live connection to the station.

// An element with a class and a text; the text is set as text, so a name is never read as markup.
function el(tag, className, text) {
  const e = document.createElement(tag);
  if (className) e.className = className;
  if (text !== undefined && text !== null) e.textContent = String(text);
  return e;
}

function slideClass(slide) {
  return slide === 'piros' ? 'piros' : 'sarga';
}

// A table body's rows from data: one cell per column, each cell's class and text from a function.
function fillRows(tbody, rows, cells) {
  const fragment = document.createDocumentFragment();
  for (const row of rows) {
    const tr = el('tr');
    for (const [className, value] of cells(row)) tr.appendChild(el('td', className, value));
    fragment.appendChild(tr);
  }
  tbody.replaceChildren(fragment);
}

// The live connection: a WebSocket on which the station pushes each subscribed topic whole, first
// when the page connects and then whenever it changes, and a heartbeat in between. No message for
// LOST_AFTER_MS, or a closed socket, shows the "lost" notice at once and starts reconnecting with
// back-off; the first message after reconnecting is the current state, and the notice goes.
const LOST_AFTER_MS = 1500;

function connectLive(topics, handlers) {
  const notice = document.getElementById('kapcsolat');
  const decoder = new TextDecoder('utf-8');
  let socket = null;
  let watchdog = null;
  let retry = null;
  let delay = 250;

  function showLost(lost) {
    if (notice) notice.hidden = !lost;
  }

  function drop() {
    clearTimeout(watchdog);
    if (socket) {
      socket.onopen = socket.onmessage = socket.onclose = socket.onerror = null;
      try { socket.close(); } catch (e) { /* already gone */ }
      socket = null;
    }
    showLost(true);
    clearTimeout(retry);
    retry = setTimeout(open, delay + Math.floor(Math.random() * delay / 2));
    delay = Math.min(delay * 2, 5000);
  }

  function listen() {
    clearTimeout(watchdog);
    watchdog = setTimeout(drop, LOST_AFTER_MS);
  }

  function open() {
    const scheme = location.protocol === 'https:' ? 'wss://' : 'ws://';
    try {
      socket = new WebSocket(scheme + location.host + '/ws?t=' + topics.join(','));
    } catch (e) {
      socket = null;
      drop();
      return;
    }
    socket.binaryType = 'arraybuffer';
    listen();
    socket.onmessage = (event) => {
      listen();
      let message;
      try {
        message = JSON.parse(typeof event.data === 'string' ? event.data : decoder.decode(event.data));
      } catch (e) {
        return;
      }
      // A new connection always starts with the current state of every topic, so a heartbeat never
      // takes the notice away before the page shows what is true now.
      if (message.topic !== 'hb' && handlers[message.topic]) {
        delay = 250;
        showLost(false);
        handlers[message.topic](message.data, message.version);
      }
    };
    socket.onclose = drop;
    socket.onerror = () => {}; // a close follows
  }

  open();
}
