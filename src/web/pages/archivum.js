'use strict';
// The archive: the archived races, newest first, and on /archivum/<id> one race's results with the
// places per slide.

const raceId = (location.pathname.match(/^\/archivum\/([1-9][0-9]*)$/) || [])[1];

function renderList(data) {
  const list = document.getElementById('versenyek');
  const fragment = document.createDocumentFragment();
  for (const race of data.races) {
    const item = el('li');
    const link = el('a', 'verseny-nev', race.name);
    link.href = '/archivum/' + encodeURIComponent(race.id);
    item.appendChild(link);
    item.appendChild(el('span', 'megjegyzes', ' ' + race.date));
    if (race.remark) item.appendChild(el('div', 'megjegyzes', race.remark));
    fragment.appendChild(item);
  }
  list.replaceChildren(fragment);
  document.getElementById('nincs-verseny').hidden = data.races.length > 0;
}

function renderRace(race) {
  document.getElementById('lista').hidden = true;
  document.getElementById('verseny').hidden = false;
  document.getElementById('verseny-nev').textContent = race.name;
  document.getElementById('verseny-datum').textContent = race.date;
  document.getElementById('verseny-megjegyzes').textContent = race.remark;
  document.title = race.name + ' – Lejtraverseny';
  for (const slide of race.slides) {
    fillRows(document.getElementById('eredmeny-' + slideClass(slide.slide)), slide.results, (row) => [
      ['hely', row.place + '.'], ['rajtszam', row.startNumber], ['nev', row.name], ['ido', row.time]]);
  }
}

function loadRace() {
  fetch('/api/archivum/' + raceId, { cache: 'no-store' })
    .then((response) => (response.ok ? response.json() : null))
    .then((race) => { if (race) renderRace(race); })
    .catch(() => {});
}

connectLive(['archivum'], {
  archivum: (data) => {
    renderList(data);
    if (raceId) loadRace();
  },
});
