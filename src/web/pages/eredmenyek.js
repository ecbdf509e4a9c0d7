'use strict';
// The results for phones: each slide's ranking and every run of the day, newest first, narrowed by a
// search on start number or name.

let state = null;
let runs = null;

// Lower case without accents, so that "kiss" finds "Kiss" and "arpad" finds "Árpád".
function plain(text) {
  return String(text || '').normalize('NFD').replace(/[\u0300-\u036f]/g, '').toLowerCase().trim();
}

function matches(row, query) {
  if (!query) return true;
  return plain(row.startNumber).startsWith(query) || plain(row.name).includes(query);
}

function render() {
  const query = plain(document.getElementById('kereses').value);
  let shown = 0;
  if (state) {
    for (const slide of state.slides) {
      const rows = slide.ranking.filter((row) => matches(row, query));
      shown += rows.length;
      fillRows(document.getElementById('rangsor-' + slideClass(slide.slide)), rows, (row) => [
        ['hely', row.place + '.'], ['rajtszam', row.startNumber], ['nev', row.name], ['ido', row.time]]);
    }
    document.getElementById('elavult').hidden = state.plcOk;
  }
  if (runs) {
    const rows = runs.runs.filter((row) => matches(row, query));
    shown += rows.length;
    fillRows(document.getElementById('futamok'), rows, (row) => [
      ['idopont', row.at], ['lejto ' + slideClass(row.slide), row.slide], ['rajtszam', row.startNumber],
      ['nev', row.name], ['ido', row.time]]);
  }
  document.getElementById('nincs-talalat').hidden = !query || shown > 0;
}

document.getElementById('kereses').addEventListener('input', render);
connectLive(['allapot', 'futamok'], {
  allapot: (data) => { state = data; render(); },
  futamok: (data) => { runs = data; render(); },
});
